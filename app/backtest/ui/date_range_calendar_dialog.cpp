/*
 * Lets the user choose a range of days, either from a column of presets that answer at once or by
 * two clicks in a month grid and the confirm button. m_start and m_end hold the choice, and an
 * empty m_end means the last day is still open. pickDay changes them, then paintRange passes them
 * to the grid and updateHeader to the text and the confirm button. The buttons' answers go through
 * finishWith, which stores the range before closing, and showDateRangeCalendarDialog hands it to
 * the caller's callback. Styles and texts are set in refresh, which the constructor calls last.
 */
#include "backtest/ui/date_range_calendar_dialog.h"

#include "widgets/ui/material_icon.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/card_outline.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// The stylesheet in refresh repeats this as 12px for the left corners of the preset column. Change
// both together, or the column's corners no longer match the card's.
constexpr qreal kRadius = 12;
// The height wanted when the host has room; targetGeometry lowers it for a small host.
constexpr int kHeight = 430;

class CalendarCard : public QWidget, public CardOutline {
public:
    using QWidget::QWidget;
    QPainterPath cardOutline() const override { return roundedCardOutline(QRectF(rect()), kRadius); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.muted, 1));
        p.setBrush(t.surface);
        // Drawn half a pixel inside the edge, so the 1 px pen falls on whole pixels. On the edge
        // itself, the outer half of the line would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
};

// The month grid draws the range itself: a band in a tint of the accent colour from the first
// day to the last, both ends as filled discs; days of the neighbouring months and days out of
// bounds are dimmed.
class RangeCalendar : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;

    void setRange(QDate start, std::optional<QDate> end)
    {
        m_start = start;
        m_end = end;
        // Redraws the whole grid, since moving one end can change the band in cells far from the
        // clicked day.
        updateCells();
    }

protected:
    void paintCell(QPainter* p, const QRect& rect, QDate date) const override
    {
        const ThemeTokens& t = ThemeTokens::current();
        // The same painter goes on to draw other cells, so the font, pen and antialiasing set here
        // must not leak out of this one.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillRect(rect, t.surface);
        // While the end is open, the start stands in for it: one disc shows and no band.
        const QDate last = m_end.value_or(m_start);
        const bool inside = date >= m_start && date <= last;
        const bool edge = date == m_start || date == last;
        // The month number alone is enough, as the grid covers only a few weeks and can't show the
        // same month of another year.
        const bool otherMonth = date.month() != monthShown();
        const bool outOfBounds = date < minimumDate() || date > maximumDate();
        // The disc keeps 2 px free on the shorter side: a cell 40 wide and 32 high gives a
        // diameter of 28. The added 0.5 below moves from the pixel that QRect::center() names to
        // that pixel's middle.
        const qreal d = std::min<qreal>(rect.height() - 4, rect.width() - 4);
        const QRectF disc(QPointF(rect.center()) + QPointF(0.5, 0.5) - QPointF(d / 2, d / 2), QSizeF(d, d));
        // For the 10th to the 14th, the 10th fills from its centre to the right, the 11th to the
        // 13th fill their full width, and the 14th fills up to its centre, so the cells join into
        // one band. A one-day range has no band, and cells of neighbouring months stay without
        // one.
        if (inside && m_start != last && !otherMonth) {
            // The band runs under the discs of the two ends, from the centre of an end day.
            QRectF band(rect.left(), disc.top(), rect.width(), disc.height());
            if (date == m_start)
                band.setLeft(disc.center().x());
            if (date == last)
                band.setRight(disc.center().x());
            p->fillRect(band, withOpacity(t.primary, t.dark ? 0.28 : 0.14));
        }
        QColor ink = t.text;
        QFont font = this->font();
        // The order of these cases matters because several can hold at once. An end of the range
        // keeps its disc even if it is also the last day offered, and a day that is both out of
        // bounds and in another month gets the fainter ink.
        if (inside && edge && !otherMonth) {
            p->setPen(Qt::NoPen);
            p->setBrush(t.primary);
            p->drawEllipse(disc);
            ink = QColor(Qt::white);
            font.setWeight(QFont::Bold);
        } else if (outOfBounds) {
            ink = withOpacity(t.textMuted, 0.35);
        } else if (otherMonth) {
            ink = withOpacity(t.textMuted, 0.55);
        } else if (date == maximumDate()) { // the last day offered is today
            ink = t.primary;
            font.setWeight(QFont::Bold);
        }
        p->setFont(font);
        p->setPen(ink);
        p->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        p->restore();
    }

private:
    QDate m_start;
    std::optional<QDate> m_end;
};

QString dayText(QDate d)
{
    // The pattern is localised before the date is put in. Left unchanged, it pads month and day to
    // two digits: 5 March 2024 gives 2024年03月05日.
    return d.toString(localizeText(QStringLiteral("yyyy年MM月dd日")));
}

} // namespace

// Only the days of the initial range are kept; its times of day are dropped. Both ends are set
// from the outset, so confirm is enabled at once and the first click in the grid starts a new
// range instead of moving the end.
DateRangeCalendarDialog::DateRangeCalendarDialog(QWidget* context, DateRange initialRange, QDateTime firstDate, QDateTime lastDate)
    : BarrierDialog(context, BarrierOptions{}), m_first(std::move(firstDate)), m_last(std::move(lastDate)),
      m_start(initialRange.start.date()), m_end(initialRange.end.date())
{
    setObjectName(QStringLiteral("DateRangeCalendarDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new CalendarCard(this);
    m_card->setObjectName(QStringLiteral("dateRangeCalendarCard"));
    outer->addWidget(m_card);
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_presetColumn = new QWidget(m_card);
    m_presetColumn->setObjectName(QStringLiteral("dateRangePresetColumn"));
    m_presetColumn->setFixedWidth(kPresetColumnWidth);
    m_presetColumn->setAttribute(Qt::WA_StyledBackground);
    auto* presets = new QVBoxLayout(m_presetColumn);
    presets->setContentsMargins(10, 16, 10, 16);
    presets->setSpacing(8);
    m_presetTitle = new QLabel(m_presetColumn);
    presets->addWidget(m_presetTitle);
    // Built from m_last, as refresh does again later, so that a button's index finds its own label
    // there.
    const QList<DateRangePreset> list = dateRangePresets(m_last);
    for (int i = 0; i < list.size(); ++i) {
        auto* b = new QPushButton(list.at(i).label, m_presetColumn);
        b->setObjectName(QStringLiteral("calendarPreset%1").arg(i));
        b->setCursor(Qt::PointingHandCursor);
        // An auto-default button in a dialog can be triggered by Enter, which here would close the
        // dialog with a preset.
        b->setAutoDefault(false);
        // Copied into the handler because the list is gone when the constructor returns. A click
        // answers with this range directly, without going through pickDay or the confirm button.
        const DateRange range = list.at(i).range;
        connect(b, &QAbstractButton::clicked, this, [this, range] { finishWith(range); });
        presets->addWidget(b);
        m_presets << b;
    }
    presets->addStretch(1);
    row->addWidget(m_presetColumn);

    auto* picker = new QVBoxLayout;
    picker->setContentsMargins(18, 16, 18, 14);
    picker->setSpacing(8);
    m_pickerTitle = new QLabel(m_card);
    picker->addWidget(m_pickerTitle);
    m_rangeText = new QLabel(m_card);
    m_rangeText->setObjectName(QStringLiteral("calendarRangeText"));
    picker->addWidget(m_rangeText);
    m_calendar = new RangeCalendar(m_card);
    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // paintCell reads these bounds back as minimumDate() and maximumDate() to dim days and to mark
    // the last one.
    m_calendar->setDateRange(m_first.date(), m_last.date());
    // Clicks come as single selections; the grid draws the range, never the selection.
    m_calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    // Opens on the month in which the range ends: for 20 March to 10 May, that is May.
    const QDate shown = m_end.value_or(m_start);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // Uses clicked and not selectionChanged, since a second click on the same day leaves the
    // selection as it is but has to count as the end of a one-day range.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangeCalendarDialog::pickDay);
    // Cells are drawn according to monthShown(), so turning the page needs a redraw.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this] { paintRange(); });
    picker->addWidget(m_calendar, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(m_card);
    m_cancel->setObjectName(QStringLiteral("calendarCancel"));
    m_confirm = new QPushButton(m_card);
    m_confirm->setObjectName(QStringLiteral("calendarConfirm"));
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { finishWith(std::nullopt); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // Both ends go out at 00:00, so a range ending on 14 May carries the start of that day,
        // and a one-day range has two equal times. The test keeps an empty m_end from being read.
        if (m_end)
            finishWith(DateRange{QDateTime(m_start, QTime(0, 0)), QDateTime(*m_end, QTime(0, 0))});
    });
    picker->addLayout(buttons);
    row->addLayout(picker, 1);

    setAnimatedWidget(m_card);
    RefreshHub::instance().add(this, this);
    // The titles, cancel and confirm have no text yet and the range isn't in the grid; this first
    // call supplies both.
    refresh();
}

void DateRangeCalendarDialog::pickDay(QDate day)
{
    if (!day.isValid() || day < m_first.date() || day > m_last.date())
        return;
    // With the 10th picked and the end open, a click on the 14th completes the range, a click on
    // the 10th makes it one day, and a click on the 7th moves the start there. Once both ends are
    // set, any click within the bounds begins again with an open end.
    if (!m_end && day >= m_start)
        m_end = day;
    else {
        m_start = day;
        m_end.reset();
    }
    paintRange();
    updateHeader();
}

void DateRangeCalendarDialog::finishWith(std::optional<DateRange> range)
{
    // The first answer counts: a click that comes while the dialog is already closing can't
    // replace it.
    if (isClosing())
        return;
    // Stored before closing, because the handler of closed reads it through chosen().
    m_chosen = std::move(range);
    if (m_chosen)
        closeWithResult(QDialog::Accepted);
    else
        closeWithResult(QDialog::Rejected);
}

QRect DateRangeCalendarDialog::targetGeometry(const QRect& hostGlobal) const
{
    // Leaves 16 px on each side of the host, but never asks for less than 360 by 320, so in a tiny
    // host the dialog may stick out. The kMax limits are applied last and win. A host 400 high
    // gives 368.
    const int w = std::min(kMaxWidth, std::max(360, hostGlobal.width() - 32));
    const int h = std::min({kMaxHeight, kHeight, std::max(320, hostGlobal.height() - 32)});
    // QRect::center() rounds down for even sizes, and the 1 makes up for it. In a host 800 wide
    // starting at 0 the centre is 399, so a width of 360 starts at 220 and leaves 220 on the right
    // as well.
    return QRect(hostGlobal.center().x() - w / 2 + 1, hostGlobal.center().y() - h / 2 + 1, w, h);
}

void DateRangeCalendarDialog::paintRange()
{
    // The cast holds because the constructor makes m_calendar a RangeCalendar, a type known only
    // inside this file. Making it another type there would break this line.
    static_cast<RangeCalendar*>(m_calendar)->setRange(m_start, m_end);
}

void DateRangeCalendarDialog::updateHeader()
{
    // While the end is open, a localised placeholder stands in its place and confirm stays
    // disabled.
    m_rangeText->setText(dayText(m_start) + QStringLiteral(" – ")
                         + (m_end ? dayText(*m_end) : localizeText(QStringLiteral("结束日期"))));
    m_confirm->setEnabled(m_end.has_value());
}

void DateRangeCalendarDialog::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_presetColumn->setStyleSheet(
        QStringLiteral("QWidget#dateRangePresetColumn { background: %1; border-right: 1px solid %2;"
                       " border-top-left-radius: 12px; border-bottom-left-radius: 12px; }")
            .arg(t.subtleSurface.name(QColor::HexArgb), t.divider.name(QColor::HexArgb)));
    m_presetTitle->setFont(t.bodyFont(12.5, 700));
    m_presetTitle->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(t.textMuted.name()));
    m_presetTitle->setText(localizeText(QStringLiteral("快捷范围")));
    // Made again only for its labels; the ranges the buttons answer with stay those captured in
    // the constructor. The loop stops at the shorter of the two lists.
    const QList<DateRangePreset> list = dateRangePresets(m_last);
    const QColor buttonFill = t.dark ? withOpacity(Qt::white, 0.06) : QColor(Qt::white);
    for (int i = 0; i < m_presets.size() && i < list.size(); ++i) {
        m_presets.at(i)->setFont(t.bodyFont(12.5, 500));
        m_presets.at(i)->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; color: %1; background: %2; border: 1px solid %3;"
                           " border-radius: 8px; } QPushButton:hover { background: %4; }")
                .arg(t.primary.name(), buttonFill.name(QColor::HexArgb), t.border.name(QColor::HexArgb),
                     withOpacity(t.primary, 0.12).name(QColor::HexArgb)));
        m_presets.at(i)->setText(list.at(i).label);
    }
    m_pickerTitle->setFont(t.bodyFont(12.5, 600));
    m_pickerTitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
    m_pickerTitle->setText(localizeText(QStringLiteral("选择日期范围")));
    m_rangeText->setFont(t.titleFont(18, 700));
    m_rangeText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_calendar->setLocale(LanguageController::instance().locale());
    // Has to follow setLocale, since a change of locale puts the calendar's first weekday back to
    // the locale's own.
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setFont(t.bodyFont(13));
    QTextCharFormat header;
    header.setForeground(t.textMuted);
    header.setBackground(Qt::transparent);
    header.setFont(t.bodyFont(12, 500));
    m_calendar->setHeaderTextFormat(header);
    QTextCharFormat day;
    day.setForeground(t.text);
    // QCalendarWidget shows Saturday and Sunday in red by default; giving all seven days the same
    // format removes that.
    for (int d = Qt::Monday; d <= Qt::Sunday; ++d)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(d), day);
    // The selection is made transparent so that the clicked day gets no mark besides the range
    // drawn by paintCell.
    m_calendar->setStyleSheet(QStringLiteral("QCalendarWidget QWidget { alternate-background-color: %1; }"
                                             "QCalendarWidget QAbstractItemView { background: %1; color: %2; outline: none;"
                                             " selection-background-color: transparent; selection-color: %2; }"
                                             "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                                             " border-radius: 6px; font-weight: 600; padding: 4px 8px; }"
                                             "QCalendarWidget QToolButton:hover { background: %3; }"
                                             "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }"
                                             "QCalendarWidget QSpinBox { color: %2; background: %1; }"
                                             "QCalendarWidget #qt_calendar_navigationbar { background: transparent; }")
                                  .arg(t.surface.name(), t.text.name(), withOpacity(t.primary, 0.12).name(QColor::HexArgb)));
    // The month arrows as the app's own icons.
    const std::pair<const char*, MaterialIconName> arrows[] = {{"qt_calendar_prevmonth", MaterialIconName("chevron_left")},
                                                           {"qt_calendar_nextmonth", MaterialIconName("chevron_right")}};
    // The arrows are found by the object names Qt gives them internally. If a name isn't found,
    // that button just keeps Qt's icon.
    for (const auto& [name, icon] : arrows) {
        if (auto* b = m_calendar->findChild<QToolButton*>(QLatin1String(name))) {
            b->setIcon(materialIcon(icon, t.text));
            b->setIconSize(QSize(18, 18));
            b->setCursor(Qt::PointingHandCursor);
        }
    }
    // Shared by both buttons: the first three places are text, fill and border, the last two are
    // the text and fill when disabled. Only confirm is ever disabled here, so its fill fades to
    // 0.4 then.
    const QString flat = QStringLiteral("QPushButton { padding: 6px 16px; border-radius: 8px; color: %1; background: %2; border: %3; }"
                                        "QPushButton:disabled { color: %4; background: %5; }");
    m_cancel->setFont(t.bodyFont(13, 600));
    m_cancel->setStyleSheet(flat.arg(t.primary.name(), QStringLiteral("transparent"), QStringLiteral("none"),
                                     t.hint.name(), QStringLiteral("transparent")));
    m_cancel->setText(localizeText(QStringLiteral("取消")));
    m_confirm->setFont(t.bodyFont(13, 600));
    m_confirm->setStyleSheet(flat.arg(QStringLiteral("white"), t.primary.name(), QStringLiteral("none"),
                                      QStringLiteral("white"), withOpacity(t.primary, 0.4).name(QColor::HexArgb)));
    m_confirm->setText(localizeText(QStringLiteral("确定")));
    // The cells take their colours from the theme while painting, so they need a redraw after a
    // change; updateHeader writes the days anew in the current language.
    paintRange();
    updateHeader();
    update();
}

DateRangeCalendarDialog* showDateRangeCalendarDialog(QWidget* context, const DateRange& initialRange,
                                                     const QDateTime& firstDate, const QDateTime& lastDate,
                                                     std::function<void(std::optional<DateRange>)> done, QObject* receiver)
{
    auto* dialog = new DateRangeCalendarDialog(context, initialRange, firstDate, lastDate);
    QPointer<QObject> alive(receiver);
    // A null receiver and one deleted since both read as null in the QPointer. This flag tells
    // them apart: without a receiver the answer is still delivered, with a deleted one it is
    // dropped.
    const bool guarded = receiver != nullptr;
    // Held as a plain object: a guard of the dialog's own type would cast an object whose
    // destruction has begun when the closing comes from the base class's destructor.
    QPointer<QObject> self(dialog);
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [self, dialog, done, alive, guarded](std::optional<int> result) {
        if ((guarded && !alive) || !self || !done)
            return;
        // Without an answer the dialog may be closing from its destructor: leave it alone.
        done(result ? dialog->chosen() : std::nullopt);
    });
    // Shown only after closed is connected, so no answer can be missed.
    dialog->present();
    return dialog;
}

} // namespace tavo
