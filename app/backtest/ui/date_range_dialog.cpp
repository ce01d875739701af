/*
 * Lets the user pick a start and an end date through one shared date wheel, and wraps that picker
 * in a sheet that reports the result. A turn of the wheel goes into the working copy chosen by
 * m_editingStart, and refresh() then redraws the texts and tints from those copies. A range leaves
 * through finished(), either straight from a quick-range chip or from confirm() after its order
 * check. showDateRangeDialog() stores that range and hands it to the caller once the sheet reports
 * that it has closed.
 */
#include "backtest/ui/date_range_dialog.h"

#include "backtest/ui/setup_pill.h"
#include "base/toast.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/wheel_date_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace tavo {

namespace {

// The pattern itself is localized, so a translation has to be a valid QDateTime format.
// Untranslated, 5 March 2024 reads 2024年03月05日.
QString fieldDateText(const QDateTime& t)
{
    return t.toString(localizeText(QStringLiteral("yyyy年MM月dd日")));
}

} // namespace

// The initial range is taken as given, without clamping to firstDate and lastDate, which bound the
// wheel; lastDate also feeds the quick ranges. The wheel and refresh() come last because they use
// the fields and labels built before them.
DateRangeDialog::DateRangeDialog(DateRange initialRange, QDateTime firstDate, QDateTime lastDate, QWidget* parent)
    : QWidget(parent), m_first(std::move(firstDate)), m_last(std::move(lastDate)), m_start(initialRange.start),
      m_end(initialRange.end)
{
    setObjectName(QStringLiteral("DateRangeDialog"));
    setMinimumWidth(400);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    // An empty widget that just reserves the space; paintEvent() finds it by this object name and
    // draws the bar there.
    auto* handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(36, 4);
    col->addWidget(handle, 0, Qt::AlignHCenter);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    header->addWidget(m_title, 1);
    auto* done = new QPushButton(this);
    done->setObjectName(QStringLiteral("dateRangeDone"));
    done->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, so without this Enter could press the button.
    done->setAutoDefault(false);
    connect(done, &QAbstractButton::clicked, this, &DateRangeDialog::confirm);
    m_done = done;
    header->addWidget(done);
    col->addLayout(header);
    m_divider = new QWidget(this);
    m_divider->setFixedHeight(1);
    col->addWidget(m_divider);

    auto* presetRow = new QWidget;
    auto* presets = new QHBoxLayout(presetRow);
    presets->setContentsMargins(0, 0, 0, 0);
    presets->setSpacing(8);
    // Chip i keeps the range computed here, while refresh() fetches the list again for its label.
    // Both calls must give the same order, or a chip would show one range and return another.
    const QList<DateRangePreset> list = dateRangePresets(m_last);
    for (int i = 0; i < list.size(); ++i) {
        auto* chip = new SetupPill(presetRow);
        chip->setObjectName(QStringLiteral("dateRangePreset%1").arg(i));
        const DateRange range = list.at(i).range;
        // The range is captured by value and emitted directly; the working copies and the check in
        // confirm() are not involved.
        connect(chip, &QAbstractButton::clicked, this, [this, range] {
            hapticMediumImpact();
            Q_EMIT finished(range);
        });
        presets->addWidget(chip);
        m_presets << chip;
        m_presetRanges << range;
    }
    presets->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(presetRow);
    presetRow->setAutoFillBackground(false); // setWidget turns it on
    scroll->setFixedHeight(34);
    col->addWidget(scroll);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    // The name becomes the object name, which styleField() uses as its stylesheet selector, so the
    // two fields need different names.
    const auto makeField = [this, fields](QWidget*& field, QLabel*& caption, QLabel*& value, const char* name) {
        field = new QWidget(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setCursor(Qt::PointingHandCursor);
        field->installEventFilter(this);
        auto* box = new QVBoxLayout(field);
        box->setContentsMargins(12, 8, 12, 8);
        box->setSpacing(4);
        caption = new QLabel(field);
        value = new QLabel(field);
        // Clicks pass through the labels to the field, so eventFilter() sees the field itself as
        // the watched object.
        for (QLabel* l : {caption, value})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->addWidget(caption);
        box->addWidget(value);
        fields->addWidget(field, 1);
    };
    makeField(m_startField, m_startCaption, m_startValue, "dateRangeStart");
    makeField(m_endField, m_endCaption, m_endValue, "dateRangeEnd");
    col->addLayout(fields);

    m_wheelSlot = new QVBoxLayout;
    m_wheelSlot->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_wheelSlot);
    makeWheel();
    RefreshHub::instance().add(this, this);
    refresh();
}

void DateRangeDialog::makeWheel()
{
    // A fresh wheel on the edited field's date.
    if (m_wheel) {
        m_wheelSlot->removeWidget(m_wheel);
        // deleteLater() waits for the event loop, so the old wheel is hidden now to keep it from
        // showing beside the new one.
        m_wheel->hide();
        m_wheel->deleteLater();
    }
    const QDateTime& edited = m_editingStart ? m_start : m_end;
    m_wheel = new WheelDatePicker(edited.date(), m_first.date(), m_last.date(), this);
    m_wheel->setFixedHeight(kWheelHeight);
    // The time of day survives a change of date: an end of 5 March 23:59:59 moved to the 10th
    // becomes 10 March 23:59:59. The other date is not adjusted, so the start may pass the end
    // until confirm() checks it.
    connect(m_wheel, &WheelDatePicker::dateChanged, this, [this](QDate date) {
        QDateTime& target = m_editingStart ? m_start : m_end;
        target = QDateTime(date, target.time());
        refresh();
    });
    m_wheelSlot->addWidget(m_wheel);
}

void DateRangeDialog::setEditingStart(bool editingStart)
{
    hapticSelectionClick();
    if (editingStart == m_editingStart)
        return;
    // The flag must change before makeWheel(), which reads it to choose the date the new wheel
    // opens on.
    m_editingStart = editingStart;
    makeWheel();
    refresh();
}

void DateRangeDialog::confirm()
{
    hapticLightImpact();
    // Whole date-times are compared, not just days. Equal values pass, but on one day a start at
    // 10:00 with an end at 09:00 is refused.
    if (m_start > m_end) {
        showWarningToast(localizeText(QStringLiteral("开始日期不能晚于结束日期")));
        return;
    }
    Q_EMIT finished({m_start, m_end});
}

QString DateRangeDialog::startText() const
{
    return fieldDateText(m_start);
}

QString DateRangeDialog::endText() const
{
    return fieldDateText(m_end);
}

bool DateRangeDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast is valid just for mouse events.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_startField) {
            setEditingStart(true);
            return true;
        }
        if (watched == m_endField) {
            setEditingStart(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateRangeDialog::styleField(QWidget* field, QLabel* caption, QLabel* value, bool active)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor fill = active ? withOpacity(t.primary, t.dark ? 0.15 : 0.08) : t.fieldFill;
    const QColor border = active ? t.primary : t.border;
    field->setProperty("active", active);
    field->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and fill off the child labels. HexArgb keeps the alpha,
    // without which the faint tint of the active field would turn into solid primary colour.
    field->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                             .arg(field->objectName(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    caption->setFont(t.bodyFont(12, 500));
    caption->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                               .arg((active ? t.primary : t.textMuted).name()));
    value->setFont(t.numberFont(15, 600));
    value->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(t.text.name()));
}

void DateRangeDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(17, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("选择回测区间")));
    m_done->setFont(t.bodyFont(13.5, 600));
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 15px;"
                                         " padding: 5px 18px; } QPushButton:hover { background: %2; }")
                              .arg(t.primary.name(), t.primary.darker(110).name()));
    m_done->setText(localizeText(QStringLiteral("完成")));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));
    const QList<DateRangePreset> list = dateRangePresets(m_last);
    for (int i = 0; i < m_presets.size() && i < list.size(); ++i) {
        SetupPill::Look look;
        look.text = t.primary;
        look.fill = withOpacity(t.primary, t.dark ? 0.14 : 0.07);
        look.border = withOpacity(t.primary, 0.3);
        look.hoverFill = withOpacity(t.primary, t.dark ? 0.24 : 0.14);
        look.fontSize = 12.5;
        look.radius = 14;
        look.height = 28;
        look.padding = 12;
        m_presets.at(i)->setLook(look);
        m_presets.at(i)->setText(list.at(i).label);
    }
    styleField(m_startField, m_startCaption, m_startValue, m_editingStart);
    styleField(m_endField, m_endCaption, m_endValue, !m_editingStart);
    m_startCaption->setText(localizeText(QStringLiteral("开始日期")));
    m_endCaption->setText(localizeText(QStringLiteral("结束日期")));
    m_startValue->setText(startText());
    m_endValue->setText(endText());
    if (m_wheel)
        m_wheel->update();
    update();
}

void DateRangeDialog::paintEvent(QPaintEvent*)
{
    // The drag handle.
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.textMuted, 0.35));
    // The parent paints before its children, and the empty handle widget lets this bar show
    // through.
    if (const QWidget* h = findChild<QWidget*>(QStringLiteral("sheetHandle")))
        p.drawRoundedRect(h->geometry(), 2, 2);
}

AdaptiveSheetDialog* showDateRangeDialog(QWidget* context, const DateRange& initialRange, const QDateTime& firstDate,
                                         const QDateTime& lastDate, std::function<void(std::optional<DateRange>)> done,
                                         QObject* receiver)
{
    auto* content = new DateRangeDialog(initialRange, firstDate, lastDate);
    AdaptiveSheetParams params;
    params.maxWidth = 480;
    params.maxHeightFactor = 0.85;
    params.dark = ThemeTokens::current().dark;
    BarrierOptions options;
    options.label = QStringLiteral("DateRangeDialog");
    auto* dialog = new AdaptiveSheetDialog(context, content, params, options);
    dialog->setObjectName(QStringLiteral("DateRangeSheet"));
    // Shared by the two lambdas below. It stays empty unless finished() fires, which is how done
    // learns of a dismissal.
    auto chosen = std::make_shared<std::optional<DateRange>>();
    QPointer<AdaptiveSheetDialog> guard(dialog);
    // The first range wins: a second click on a chip while the sheet is closing is ignored. The
    // range is stored before closing so that the closed handler can read it.
    QObject::connect(content, &DateRangeDialog::finished, dialog, [guard, chosen](DateRange range) {
        if (!guard || guard->isClosing())
            return;
        *chosen = range;
        guard->closeWithResult(QDialog::Accepted);
    });
    QPointer<QObject> alive(receiver);
    // A QPointer is null both for a receiver that was not given and for one since destroyed. This
    // flag tells them apart: with no receiver done still runs, with a destroyed one it does not.
    const bool guarded = receiver != nullptr;
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [chosen, done, alive, guarded](std::optional<int>) {
        if (guarded && !alive)
            return;
        if (done)
            done(*chosen);
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
