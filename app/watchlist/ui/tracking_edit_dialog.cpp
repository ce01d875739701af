/*
 * Runs the form that adds a stock to simulated tracking or edits an existing position. The
 * constructor builds the widgets, fills them from the position or the proposed values, and then
 * starts the requests for a latest close and for the user's strategies. Choosing a stock or, while
 * adding, another date asks for a close again, and the answer lands in the cost field. Saving runs
 * from save(), which may fetch a missing cost first, through submit(), which checks the fields and
 * hands a draft to PortfolioService. Answers arrive later, so their callbacks hold a QPointer and
 * check that the dialog is still there.
 */
#include "watchlist/ui/tracking_edit_dialog.h"

#include "base/json_reader.h"
#include "base/stock_code_helpers.h"
#include "base/toast.h"
#include "net/api_client.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "stocks/ui/stock_search_dialog.h"
#include "store/session.h"
#include "strategy/model/strategy_service.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "watchlist/portfolio_service.h"
#include "watchlist/tracking_source_label.h"
#include "watchlist/ui/tracking_field.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/dialog_close_button.h"
#include "widgets/ui/etf_badge.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/ui/material_icon.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/wrap_layout.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tavo {

namespace {

// Both the scroller's width hint and the width at which the form's height is measured; the two
// must agree or the height would be worked out for the wrong wrapping.
constexpr int kTrackingFormWidth = 476;
// Used to write the date field and to parse it back in pickDate(); the same text goes into the
// draft as the buy date.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A number as its shortest decimal text with at least one decimal: 10 -> "10.0", -4.5 -> "-4.5".
QString plainDecimalText(double value)
{
    // Fifteen significant digits keep binary rounding noise out of the text, so 0.1 stays "0.1". A
    // value that comes out in exponent form, such as 1e+20, gets no ".0" added.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// The stock box: a framed row the user taps to search (add mode).
class TrackingStockBox : public QAbstractButton {
public:
    explicit TrackingStockBox(QWidget* parent) : QAbstractButton(parent)
    {
        // Hover tracking makes the box repaint when the pointer enters or leaves, which the
        // highlight in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Changes the look and the cursor but does not disable the button; the click handler has to
    // check the mode for itself.
    void setTappable(bool tappable)
    {
        m_tappable = tappable;
        setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QSize sizeHint() const override { return {320, 52}; }
    QSize minimumSizeHint() const override { return {200, 52}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts a one-pixel outline on whole pixels and keeps it inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = m_tappable && (underMouse() || hasFocus());
        p.setPen(QPen(hot ? t.primary : t.border, hot ? 1.5 : 1));
        p.setBrush(hot ? withOpacity(t.primary, t.dark ? 0.12 : 0.06) : trackingFieldFill(t.dark));
        p.drawRoundedRect(box, 12, 12);
    }

private:
    bool m_tappable = false;
};

// One strategy category; the chosen one is filled with the accent tint.
class TrackingCategoryChip : public QAbstractButton {
public:
    // Whether the category is built in is settled once here and later selects the way its label is
    // localised.
    TrackingCategoryChip(const QString& category, QWidget* parent)
        : QAbstractButton(parent), m_category(category), m_builtin(defaultTrackingCategories().contains(category))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // A click toggles the chip by itself, and no exclusive group corrects that;
        // chooseCategory() keeps exactly the chosen chip checked.
        setCheckable(true);
        setAutoExclusive(false);
        setObjectName(QStringLiteral("trackingCategory"));
        setAccessibleName(category);
    }
    const QString& category() const { return m_category; }
    QSize sizeHint() const override
    {
        // Measured at one weight whatever the state, so choosing a chip does not change its width
        // and shift its neighbours. The 28 leaves room at the sides, also for the bolder checked
        // text.
        const QFontMetricsF fm(ThemeTokens::current().bodyFont(13, 600));
        return {int(std::ceil(fm.horizontalAdvance(shownText()))) + 28, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& t = ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        p.setPen(QPen(on ? t.primary : (underMouse() ? withOpacity(t.primary, 0.5) : t.border), on ? 1.5 : 1));
        p.setBrush(on ? withOpacity(t.primary, t.dark ? 0.22 : 0.12) : trackingFieldFill(t.dark));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(t.bodyFont(13, on ? 700 : 500));
        p.setPen(on ? t.primary : t.text);
        p.drawText(rect(), Qt::AlignCenter, shownText());
    }

private:
    // The app's own categories are wording; a user's strategy name is a name, which the script
    // changes and wording never does.
    QString shownText() const { return m_builtin ? localizeText(m_category) : localizeName(m_category); }

    QString m_category;
    bool m_builtin;
};

// The form's scroller: as tall as the form up to a cap, as wide as the form plus the scroll bar
// when the cap is reached (the bar never covers the fields).
class TrackingFormScroll : public QScrollArea {
public:
    TrackingFormScroll(QWidget* form, int cap, QWidget* parent) : QScrollArea(parent), m_cap(cap)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(form);
        // Has to follow setWidget(), which turns on the form's background filling; with the order
        // swapped, the form would paint over the sheet behind it.
        viewport()->setAutoFillBackground(false);
        form->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        form->installEventFilter(this);
    }
    int formHeight() const
    {
        // Measured at the fixed form width and not at the current one, so the hint does not change
        // while the dialog is being resized. A form without height-for-width falls back to its
        // plain hint.
        const QWidget* form = widget();
        return form->hasHeightForWidth() ? form->heightForWidth(kTrackingFormWidth) : form->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        const int h = formHeight();
        // With a cap of 560, a 700-high form gives a height of 560 and a width of 476 plus the bar
        // and 6; a 500-high form gives 476 by 500.
        const int bar = h > m_cap ? verticalScrollBar()->sizeHint().width() + 6 : 0;
        return {kTrackingFormWidth + bar, std::min(h, m_cap)};
    }
    QSize minimumSizeHint() const override { return {240, std::min(formHeight(), m_cap)}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A layout request on the form can mean that its height changed, for example after chips
        // were added, so the scroller's own hint has to be asked for again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int m_cap;
};

// Keeps the untranslated wording in a property and leaves the label blank. refresh() translates
// from that property each time, so a language change starts from the source text and not from an
// earlier translation. The text must be UTF-8.
QLabel* trackingCaption(QWidget* parent, QList<QLabel*>& captions, const char* text)
{
    auto* label = new QLabel(parent);
    label->setProperty("trackingText", QString::fromUtf8(text));
    captions << label;
    return label;
}

} // namespace

TrackingEditDialog::TrackingEditDialog(QWidget* context, TrackingEditParams params)
    : AdaptiveSheetDialog(context, new QWidget,
                          [] {
                              AdaptiveSheetParams p;
                              p.maxWidth = kMaxWidth;
                              p.maxHeightFactor = kHeightFactor;
                              p.padding = QMarginsF(22, 18, 22, 20);
                              return p;
                          }(),
                          [] {
                              BarrierOptions o;
                              o.color = Qt::transparent;
                              o.label = QStringLiteral("TrackingEditDialog");
                              o.transitionMs = 200;
                              return o;
                          }()),
      m_position(std::move(params.position)), m_onSaved(std::move(params.onSaved)),
      m_categories(defaultTrackingCategories())
{
    // The position was moved out of params in the initialiser list, so the code below reads
    // m_position and takes just the other proposals from params.
    setObjectName(QStringLiteral("TrackingEditDialog"));
    // 1. The stock.
    m_code = (m_position ? m_position->code : params.code).trimmed();
    // Trimmed because an answer for the stock is matched against m_code by exact comparison.
    m_name = (m_position ? m_position->name : params.name).trimmed();
    buildForm();
    // 2. The entry date: the position's, else today.
    const QString today = Clock::instance().now().date().toString(kDateFormat);
    // A position stored without a date also starts from today.
    m_date->setText(m_position && !m_position->buyDate.isEmpty() ? m_position->buyDate : today);
    // 3. The entry cost: the position's, else the proposed price.
    std::optional<double> cost;
    if (m_position)
        cost = m_position->costPrice;
    else if (params.presetPrice > 0)
        cost = params.presetPrice;
    // Without a code there is nothing to derive the decimals from, so a proposed price is shown
    // with two.
    if (cost)
        m_cost->setText(m_code.isEmpty() ? formatPrice(*cost, 2) : formatPrice(*cost, m_code));
    // 4.-6. The lines and the note.
    if (m_position) {
        // A target that is not above 0 is shown as an empty field, and submit() reads an empty
        // field back as 0, so saving without touching it keeps "no line". The stop-loss works the
        // same way for values that are not below 0.
        m_takeProfit->setText(m_position->targetTp > 0 ? plainDecimalText(m_position->targetTp) : QString());
        m_stopLoss->setText(m_position->targetSl < 0 ? plainDecimalText(m_position->targetSl) : QString());
        m_notes->setPlainText(m_position->notes);
    } else {
        m_takeProfit->setText(QStringLiteral("10.0"));
        m_stopLoss->setText(QStringLiteral("-5.0"));
    }
    // 7. The category: the position's, else where the stock came from.
    if (m_position && !m_position->strategyTag.trimmed().isEmpty())
        m_tag = trackingSourceLabel(m_position->strategyTag);
    else if (params.strategySource && !params.strategySource->trimmed().isEmpty())
        m_tag = trackingSourceLabel(*params.strategySource);
    // A tag outside the default list gets its own chip; otherwise no chip would be checked for it.
    // This has to happen before the chips are built.
    if (!m_categories.contains(m_tag))
        m_categories << m_tag;
    rebuildChips();
    refreshStockBox();
    RefreshHub::instance().add(this, this);
    // Puts the first texts and fonts on the title, captions and save button, which buildForm()
    // leaves blank.
    refresh();
    // 8. The latest close as the entry cost, when nothing was proposed.
    if (!m_position && params.presetPrice <= 0 && !m_code.isEmpty())
        fetchLatestDailyBar(m_code, m_date->text());
    // 9. The user's own strategies as categories.
    loadStrategyCategories();
}

// Creates and wires the widgets without their translated texts or values. The constructor fills
// the values afterwards and refresh() the texts, so this has to run before both.
void TrackingEditDialog::buildForm()
{
    // The content is the empty widget handed to the base class in the constructor.
    QWidget* content = frame()->child();
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("trackingEditForm"));
    const int windowHeight = hostWindow() ? hostWindow()->height() : 800;
    // The form scrolls beyond this height. The floor of 240 matters in low windows: a share of 300
    // minus 80 would leave 220, so 240 is used. With no host window the height is taken as 800.
    auto* scroll = new TrackingFormScroll(m_form, std::max(240, int(windowHeight * kHeightFactor) - 80), content);
    scroll->setObjectName(QStringLiteral("trackingEditScroll"));
    outer->addWidget(scroll);

    auto* col = new QVBoxLayout(m_form);
    col->setContentsMargins(2, 0, 2, 2);
    col->setSpacing(8);

    // 1. Title and close.
    auto* header = new QHBoxLayout;
    m_title = new QLabel(m_form);
    m_title->setObjectName(QStringLiteral("trackingEditTitle"));
    header->addWidget(m_title, 1);
    auto* close = new DialogCloseButton(m_form);
    close->setObjectName(QStringLiteral("trackingEditClose"));
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &TrackingEditDialog::dismiss);
    header->addWidget(close);
    col->addLayout(header);
    col->addSpacing(6);

    // 2. The stock box.
    auto* box = new TrackingStockBox(m_form);
    box->setObjectName(QStringLiteral("trackingStockBox"));
    box->setTappable(!isEditMode());
    m_stockBox = box;
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 8, 14, 8);
    boxRow->setSpacing(8);
    m_stockIcon = new QLabel(box);
    m_stockText = new QLabel(box);
    m_stockText->setObjectName(QStringLiteral("trackingStockText"));
    m_etf = new EtfBadge(box);
    m_swapIcon = new QLabel(box);
    // The labels and the badge lie on top of the button, so they let mouse events through;
    // otherwise a click on the stock's name would not reach the box.
    for (QWidget* w : std::initializer_list<QWidget*>{m_stockIcon, m_stockText, m_etf, m_swapIcon})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxRow->addWidget(m_stockIcon);
    boxRow->addWidget(m_stockText);
    boxRow->addWidget(m_etf);
    boxRow->addStretch(1);
    boxRow->addWidget(m_swapIcon);
    connect(box, &QAbstractButton::clicked, this, [this] {
        // The box stays a live button in edit mode, so the mode is checked here as well as in its
        // look.
        if (!isEditMode())
            pickStock();
    });
    col->addWidget(box);
    col->addSpacing(6);

    // Two captioned fields side by side, each taking half of the row.
    const auto fieldRow = [this, col](const char* leftCaption, QWidget* left, const char* rightCaption, QWidget* right) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        for (const auto& [caption, field] : {std::pair{leftCaption, left}, std::pair{rightCaption, right}}) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(6);
            cell->addWidget(trackingCaption(m_form, m_captions, caption));
            cell->addWidget(field);
            // Equal stretch factors give both cells half of the row whatever their contents ask
            // for.
            row->addLayout(cell, 1);
        }
        col->addLayout(row);
        col->addSpacing(6);
    };
    CompactTextField::Options numeric;
    numeric.keyboardType = KeyboardType::Decimal;
    numeric.height = TrackingField::kHeight;
    // A number field with its suffix, taking only what `pattern` allows.
    const auto numberField = [this, &numeric](const char* name, const QString& suffix, const QString& pattern,
                                              std::function<QColor()> tint) {
        auto* field = new TrackingField(numeric, suffix, std::nullopt, std::move(tint), m_form);
        field->setObjectName(QString::fromLatin1(name));
        // The field owns its validator, so both are deleted together. The validator restricts
        // typing; submit() still parses the text, because the pattern also admits "" and ".".
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
        return field;
    };
    // Every part is optional so that half-typed numbers pass: "12", "12." and ".5" are accepted,
    // while "-3" and "1e5" are not.
    const QString unsignedNumber = QStringLiteral("^\\d*\\.?\\d*$");

    // 3. Cost and date.
    m_cost = numberField("trackingCost", QStringLiteral("元"), unsignedNumber, {});
    CompactTextField::Options dateOptions;
    dateOptions.height = TrackingField::kHeight;
    auto* date = new TrackingField(dateOptions, QString(), MaterialIconName("calendar_today"), {}, m_form);
    date->setObjectName(QStringLiteral("trackingDate"));
    // The date is never typed. The field takes no focus, and eventFilter() turns a left click on
    // it into the date picker.
    date->setReadOnly(true);
    date->setFocusPolicy(Qt::NoFocus);
    date->setCursor(Qt::PointingHandCursor);
    date->installEventFilter(this);
    m_date = date;
    fieldRow("建仓成本价 (元)", m_cost, "建仓日期", date);

    // 4. Categories.
    col->addWidget(trackingCaption(m_form, m_captions, "关联策略分类"));
    m_chipBox = new QWidget(m_form);
    m_chipBox->setObjectName(QStringLiteral("trackingCategories"));
    m_chipLayout = new WrapLayout(m_chipBox, 8, 8);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_chipBox);
    col->addSpacing(6);

    // 5. The lines.
    m_takeProfit = numberField("trackingTakeProfit", QStringLiteral("%"), unsignedNumber,
                               [] { return ThemeTokens::current().danger; });
    // A leading minus is allowed but not needed, since submit() gives the value its sign. The tint
    // is a function, so the colour is looked up in the theme current at the time of the call.
    m_stopLoss = numberField("trackingStopLoss", QStringLiteral("%"), QStringLiteral("^-?\\d*\\.?\\d*$"),
                             [] { return ThemeTokens::current().success; });
    fieldRow("目标止盈线 (%)", m_takeProfit, "防守止损线 (%)", m_stopLoss);

    // 6. The note.
    col->addWidget(trackingCaption(m_form, m_captions, "复盘备注 / 买入理由 (可选)"));
    m_notes = new QPlainTextEdit(m_form);
    m_notes->setObjectName(QStringLiteral("trackingNotes"));
    // Tab moves on to the next control and does not put a tab character into the note.
    m_notes->setTabChangesFocus(true);
    col->addWidget(m_notes);
    col->addSpacing(10);

    // 7. Save.
    GradientButton::Options saveOptions;
    saveOptions.height = 46;
    saveOptions.labelSize = 15;
    saveOptions.onPressed = [this] { save(); };
    m_save = new GradientButton(saveOptions, m_form);
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_save->setObjectName(QStringLiteral("trackingSave"));
    // A child of the button, so it is drawn on top of it; setSaving() centres it and shows it
    // while a save is running.
    m_spinner = new ProgressSpinner(20, m_save);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    col->addWidget(m_save);
}

// Returns null when no chip carries the category. The cast holds because rebuildChips() is the one
// place that fills m_chips, and it adds nothing but TrackingCategoryChip.
QAbstractButton* TrackingEditDialog::categoryChip(const QString& category) const
{
    for (QAbstractButton* chip : m_chips)
        if (static_cast<TrackingCategoryChip*>(chip)->category() == category)
            return chip;
    return nullptr;
}

void TrackingEditDialog::rebuildChips()
{
    m_chipLayout->clearWidgets();
    // The old chips have been taken out of the layout, so the pointers to them must go before
    // anything walks the list.
    m_chips.clear();
    for (const QString& category : m_categories) {
        auto* chip = new TrackingCategoryChip(category, m_chipBox);
        chip->setChecked(category == m_tag);
        // The category is captured by value: the loop variable refers into m_categories, which can
        // grow after the chips are made.
        connect(chip, &QAbstractButton::clicked, this, [this, category] { chooseCategory(category); });
        m_chipLayout->addWidget(chip);
        m_chips << chip;
    }
}

// Changes the choice without rebuilding the chips, so the chip whose click is being handled stays
// in place.
void TrackingEditDialog::chooseCategory(const QString& category)
{
    if (category == m_tag) {
        // Tapping the chosen chip changes nothing (a click would have unchecked it).
        if (QAbstractButton* chip = categoryChip(category))
            chip->setChecked(true);
        return;
    }
    hapticSelectionClick();
    m_tag = category;
    // Sets every chip from m_tag, which unchecks the previous one as well; the click itself has
    // changed just the chip that was tapped.
    for (QAbstractButton* chip : m_chips)
        chip->setChecked(static_cast<TrackingCategoryChip*>(chip)->category() == m_tag);
}

// Brings the box in line with m_code and m_name. It runs after a stock is chosen and on every
// refresh, so it sets both states in full and does not count on what was shown before.
void TrackingEditDialog::refreshStockBox()
{
    const ThemeTokens& t = ThemeTokens::current();
    const bool chosen = !m_code.isEmpty();
    m_stockIcon->setVisible(!chosen);
    m_stockIcon->setPixmap(materialIconPixmap("search", 20, t.textMuted, devicePixelRatioF()));
    if (chosen) {
        m_stockText->setTextFormat(Qt::RichText);
        // The name and code are escaped because the label reads them as HTML. Passing all four
        // values to a single arg() call fills the places in one pass, so a "%3" inside a name is
        // left as it is.
        m_stockText->setText(QStringLiteral("<span style=\"font-weight:700; color:%1;\">%2</span>"
                                            "<span style=\"color:%3;\"> (%4)</span>")
                                 .arg(t.text.name(), localizeName(m_name).toHtmlEscaped(), t.textMuted.name(),
                                      m_code.toHtmlEscaped()));
    } else {
        // The format has to be set back, as the label may still be in rich text from an earlier
        // stock.
        m_stockText->setTextFormat(Qt::PlainText);
        m_stockText->setText(localizeText(QStringLiteral("点击搜索选择股票 / ETF...")));
    }
    m_stockText->setFont(t.bodyFont(15, chosen ? 500 : 400));
    m_stockText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg((chosen ? t.text : t.hint).name()));
    m_etf->setVisible(chosen && isEtfCode(m_code));
    // The swap sign appears when there is a stock and it may still be replaced, which is while
    // adding.
    m_swapIcon->setVisible(chosen && !isEditMode());
    m_swapIcon->setPixmap(materialIconPixmap("swap_horiz", 20, t.primary, devicePixelRatioF()));
    m_stockBox->setToolTip(isEditMode() ? QString() : localizeText(QStringLiteral("点击搜索选择股票 / ETF...")));
    // The hint of the cost field follows whether a stock is chosen.
    m_cost->setPlaceholderText(localizeText(chosen ? QStringLiteral("自动获取或手动输入") : QStringLiteral("选定标的后自动带出")));
}

// Applies theme and language again to everything that does not do so by itself. It may run at any
// time, also during a save, and leaves the entered values and the chosen category alone.
void TrackingEditDialog::refresh()
{
    AdaptiveSheetDialog::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(18, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(isEditMode() ? QStringLiteral("编辑模拟跟踪") : QStringLiteral("加入模拟跟踪池")));
    m_close->setToolTip(localizeText(QStringLiteral("关闭")));
    for (QLabel* caption : m_captions) {
        caption->setFont(t.bodyFont(13, 600));
        caption->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        caption->setText(localizeText(caption->property("trackingText").toString()));
    }
    m_notes->setFont(t.bodyFont(14));
    m_notes->setPlaceholderText(localizeText(QStringLiteral("如: 周线放量突破买入，预期看高到前高压力位...")));
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3;"
                                          " border-radius: 10px; padding: 6px 8px; }"
                                          " QPlainTextEdit:focus { border: 1.5px solid %4; }")
                               .arg(t.text.name(), trackingFieldFill(t.dark).name(QColor::HexArgb), t.border.name(QColor::HexArgb),
                                    t.primary.name()));
    const QFontMetricsF fm(m_notes->font());
    // Room for four lines of the note's font, measured after that font is set: with a line spacing
    // of 20 the field is 80 + 22 = 102 high.
    m_notes->setFixedHeight(int(std::ceil(fm.lineSpacing() * 4)) + 22);
    // The label stays empty during a save, so a theme or language change does not put text under
    // the spinner.
    m_save->setContent(QIcon(), m_saving ? QString()
                                         : (isEditMode() ? QStringLiteral("保存修改") : QStringLiteral("立即加入模拟跟踪")));
    refreshStockBox();
    // A chip's width comes from the theme's font and the translated label, so the layout has to
    // ask for it again.
    for (QAbstractButton* chip : m_chips)
        chip->updateGeometry();
    update();
}

// Switches the button between its label and the spinner. m_saving also makes save() ignore further
// presses until the answer is in.
void TrackingEditDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_save->setContent(QIcon(), saving ? QString()
                                       : (isEditMode() ? QStringLiteral("保存修改") : QStringLiteral("立即加入模拟跟踪")));
    // Centred at each call because the button's width follows the form: a 20-wide spinner in a
    // 472-wide button goes to x = 226.
    m_spinner->move((m_save->width() - m_spinner->width()) / 2, (m_save->height() - m_spinner->height()) / 2);
    m_spinner->setVisible(saving);
}

bool TrackingEditDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button and consumes it; other events on the field take their
    // normal course.
    if (watched == m_date && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        pickDate();
        return true;
    }
    return AdaptiveSheetDialog::eventFilter(watched, event);
}

// Asks for one daily bar and puts its close into the cost field. The optional done runs once the
// attempt is over, whether or not a price was found, so a caller must look at the field itself.
// Without a code or a session it runs at once, before this function returns, and latestBarAnswered
// is not emitted.
void TrackingEditDialog::fetchLatestDailyBar(const QString& code, const QString& date, std::function<void()> done)
{
    const QString requested = code.trimmed();
    if (requested.isEmpty() || Session::token().isEmpty()) {
        if (done)
            done();
        return;
    }
    Json body = Json{{"code", json::ss(requested)}};
    // A blank date leaves the "end" key out of the request altogether.
    if (const QString end = date.trimmed(); !end.isEmpty())
        body["end"] = json::ss(end);
    body["limit"] = 1;
    ApiRequestOptions o;
    o.body = std::move(body);
    o.quiet = true;
    o.expect = ApiExpect::List;
    o.context = this;
    // The callbacks may run after the dialog is deleted, so they hold a guarded pointer in place
    // of this.
    QPointer<TrackingEditDialog> self(this);
    o.onSuccess = [self, requested](const Json& list) {
        if (!self)
            return;
        bool applied = false;
        // Only while the dialog is open and still on the stock that was asked about.
        if (!self->isClosing() && self->m_code == requested && !list.empty() && list.front().is_object()) {
            const JsonReader bar(list.front());
            // "cl" wins when both keys are there. The value may be a number or numeric text; a
            // missing or unreadable one becomes 0, which the check below rejects.
            const Json* value = bar.find("cl") ? bar.find("cl") : bar.find("close");
            const double close = value ? json::asNumberOrNumericText(*value).value_or(0) : 0;
            // The comparison already fails for NaN; isfinite also rules out infinity.
            if (close > 0 && std::isfinite(close)) {
                self->m_cost->setText(formatPrice(close, requested));
                applied = true;
            }
        }
        // Emitted for an unusable or outdated answer too, with false, so that a listener learns
        // that the request has ended.
        Q_EMIT self->latestBarAnswered(applied);
    };
    // A failed request leaves the cost field as it is.
    o.onError = [self](const ApiError&) {
        if (self)
            Q_EMIT self->latestBarAnswered(false);
    };
    // save() continues from here and expects onSuccess to have filled the cost by then. If the
    // dialog has been deleted, done is dropped.
    o.onFinished = [self, done = std::move(done)] {
        if (self && done)
            done();
    };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("app/day/his"), std::move(o));
}

// Adds the user's strategies behind the categories already listed. Without a session, or when
// nothing comes back, the existing chips simply stay.
void TrackingEditDialog::loadStrategyCategories()
{
    if (Session::token().isEmpty())
        return;
    QPointer<TrackingEditDialog> self(this);
    StrategyService().fetchStrategies(this, [self](const QList<StrategyRecord>& strategies) {
        if (!self || self->isClosing() || strategies.isEmpty())
            return;
        bool added = false;
        for (const StrategyRecord& s : strategies) {
            // Duplicates are judged by the label and not by the raw name, so two strategies with
            // the same label share one chip, and a tag added by the constructor is not added
            // twice.
            const QString label = trackingSourceLabel(s.name);
            if (!label.isEmpty() && !self->m_categories.contains(label)) {
                self->m_categories << label;
                added = true;
            }
        }
        if (!added)
            return;
        // The chips come first, since a new row of them changes the height that fitToContent()
        // works with; the signal goes out once the dialog is in its final state.
        self->rebuildChips();
        self->fitToContent();
        Q_EMIT self->categoriesChanged();
    });
}

void TrackingEditDialog::pickStock()
{
    if (isEditMode() || isClosing())
        return;
    // The dialog can close while the search is open, so the state is tested again when the result
    // arrives. A result without a stock changes nothing.
    QPointer<TrackingEditDialog> self(this);
    showStockSearchDialog(
        this,
        [self](std::optional<StockCode> record) {
            if (record && self && !self->isClosing())
                self->chooseStock(*record);
        },
        this);
}

void TrackingEditDialog::chooseStock(const StockCode& record)
{
    if (isEditMode() || isClosing())
        return;
    // An index is recognised by its code and name or by its industry; a record without an industry
    // counts as having an empty one.
    if (isIndexCode(record.code, record.name) || record.industry.value_or(QString()) == QStringLiteral("核心指数")) {
        showInfoToast(QStringLiteral("指数标的暂不支持加入模拟持仓，请选择股票或 ETF"));
        return;
    }
    if (isBShareCode(record.code)) {
        showInfoToast(QStringLiteral("暂不支持 B 股标的，请选择沪深北 A 股或 ETF"));
        return;
    }
    // Set before the request below, because the answer is applied only if m_code still equals the
    // code asked for. Choosing another stock meanwhile makes the earlier answer void.
    m_code = record.code.trimmed();
    m_name = record.name.trimmed();
    // The old price belongs to the previous stock. If the request brings nothing, the field stays
    // empty and save() tries once more.
    m_cost->clear();
    refreshStockBox();
    fetchLatestDailyBar(m_code, m_date->text());
}

void TrackingEditDialog::pickDate()
{
    if (isClosing())
        return;
    const QDate today = Clock::instance().now().date();
    // Text that does not parse as a date opens the picker on today. Days from 2020-01-01 up to
    // today can be picked.
    const QDate shown = QDate::fromString(m_date->text().trimmed(), kDateFormat);
    auto* picker = new DatePickerDialog(m_date, shown.isValid() ? shown : today, {QDate(2020, 1, 1), today});
    picker->setObjectName(QStringLiteral("trackingDatePicker"));
    connect(picker, &DatePickerDialog::datePicked, this, &TrackingEditDialog::chooseDate);
    picker->present();
}

void TrackingEditDialog::chooseDate(const QDate& date)
{
    if (isClosing() || !date.isValid())
        return;
    const QString text = date.toString(kDateFormat);
    // Picking the same day again makes no new request, so a cost typed by hand is kept.
    if (text == m_date->text())
        return;
    m_date->setText(text);
    // A new day's close is proposed only while adding; an edit keeps its cost.
    if (!isEditMode() && !m_code.isEmpty())
        fetchLatestDailyBar(m_code, text);
}

// Ignores presses while a save or the price request before it is running, so one press cannot lead
// to two positions.
void TrackingEditDialog::save()
{
    if (m_saving || m_checking || isClosing())
        return;
    if (m_code.isEmpty()) {
        showInfoToast(QStringLiteral("请先选择要跟踪的股票或 ETF"));
        // Opens the search straight away, but the save does not resume after it; the user presses
        // the button again.
        pickStock();
        return;
    }
    if (m_cost->text().trimmed().isEmpty()) {
        // The latest close first; the checks follow with whatever it brought.
        m_checking = true;
        QPointer<TrackingEditDialog> self(this);
        // m_checking is set before this call because the callback can run at once when there is no
        // session. It is cleared before submit(), which reports the missing cost if the field is
        // still empty.
        fetchLatestDailyBar(m_code, m_date->text(), [self] {
            if (!self || self->isClosing())
                return;
            self->m_checking = false;
            self->submit();
        });
        return;
    }
    submit();
}

// Checks the cost and then the date, stopping at the first problem with a toast and without
// touching the form. The stock is not checked here; save() has done that.
void TrackingEditDialog::submit()
{
    const std::optional<double> cost = trackingNumber(m_cost->text());
    if (!cost || *cost <= 0) {
        showInfoToast(QStringLiteral("请输入有效的建仓成本价"));
        return;
    }
    const QString date = m_date->text().trimmed();
    if (date.isEmpty()) {
        showInfoToast(QStringLiteral("请选择建仓日期"));
        return;
    }
    TrackingDraft draft;
    draft.buyDate = date;
    draft.code = m_code;
    draft.name = m_name;
    draft.notes = m_notes->toPlainText().trimmed();
    draft.strategyTag = m_tag;
    draft.costPrice = *cost;
    // An empty or unreadable target becomes 0, the value that the constructor shows as an empty
    // field.
    draft.targetTp = trackingNumber(m_takeProfit->text()).value_or(0);
    // A stop-loss is a fall: a positive number is taken as its negative.
    draft.targetSl = -std::fabs(trackingNumber(m_stopLoss->text()).value_or(0));
    // Entries of 5 and -5 both arrive here as -5; an empty field arrives as -0.0, which compares
    // equal to 0.
    if (draft.targetSl == 0)
        draft.targetSl = 0; // no "-0" on the wire
    // Comes before the request, so the button is already disabled if the answer arrives
    // immediately.
    setSaving(true);
    QPointer<TrackingEditDialog> self(this);
    auto finished = [self](bool ok) {
        if (!self || self->isClosing())
            return;
        // A failed save ends here with the button enabled again and the entries intact, ready for
        // another try.
        self->setSaving(false);
        if (!ok)
            return;
        // Set before closing, because the closed handler in showTrackingEditDialog() reads saved()
        // to tell its caller how the dialog ended.
        self->m_saved = true;
        if (self->m_onSaved)
            self->m_onSaved();
        self->closeWithResult(QDialog::Accepted);
    };
    // Both calls share the draft and the callback; an update also names the position by its id.
    if (isEditMode())
        PortfolioService::instance().updatePosition(m_position->id, draft, finished, this);
    else
        PortfolioService::instance().createPosition(draft, finished, this);
}

// Opens the dialog and returns it without waiting for the user. The outcome comes through
// finished, which may be empty.
TrackingEditDialog* showTrackingEditDialog(QWidget* context, TrackingEditParams params, std::function<void(bool saved)> finished)
{
    hapticLightImpact();
    auto* dialog = new TrackingEditDialog(context, std::move(params));
    QPointer<TrackingEditDialog> guard(dialog);
    // Connected before present(), so no closing can be missed. The dialog's result code is
    // ignored: finished gets true only after a successful save, and false if the dialog is already
    // gone.
    QObject::connect(dialog, &BarrierDialog::closed, dialog, [guard, finished](std::optional<int>) {
        if (finished)
            finished(guard && guard->saved());
    });
    dialog->present();
    return dialog;
}

} // namespace tavo
