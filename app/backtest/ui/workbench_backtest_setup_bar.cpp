/*
 * Builds the workbench's set-up controls once and moves the same widgets between up to three row
 * layouts as the width changes. Clicks and typed capital go to the view or its state, and
 * refresh() copies the state's values, the theme and the localized captions back into the
 * controls. refresh() also sets the minimum widths that minimumSizeHint() later reads. Both
 * refresh() and resizeEvent() end in updateArrangement(), which compares the width with sums of
 * size hints and calls arrange() only for a new row count. The constructor leaves the captions
 * blank, so the measured widths mean little before the first refresh().
 */
#include "backtest/ui/workbench_backtest_setup_bar.h"

#include "backtest/backtest_setup_text.h"
#include "backtest/ui/backtest_stock_chips.h"
#include "backtest/ui/position_risk_menu.h"
#include "backtest/ui/setup_styles.h"
#include "backtest/ui/workbench_backtest_view.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/gradient_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// A caption above its field.
QVBoxLayout* captionedLayout(QLabel* caption, QLayout* field)
{
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(caption);
    col->addLayout(field);
    return col;
}

// Wraps one widget in a row without margins, because captionedBox() takes its field as a layout.
QHBoxLayout* single(QWidget* w)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(w);
    return l;
}

// A captioned group as one widget, so that it can move between the bar's rows.
QWidget* captionedBox(QWidget* parent, QLabel* caption, QLayout* field)
{
    // setLayout() makes the caption and the field's widgets children of the box, so they move with
    // it from row to row. The column is now a widget's main layout, which would bring the style's
    // default margins; the zeros keep the box as narrow as its content.
    auto* box = new QWidget(parent);
    auto* col = captionedLayout(caption, field);
    col->setContentsMargins(0, 0, 0, 0);
    box->setLayout(col);
    return box;
}

} // namespace

WorkbenchBacktestSetupBar::WorkbenchBacktestSetupBar(WorkbenchBacktestView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("WorkbenchBacktestSetupBar"));
    auto* rows = new QVBoxLayout(this);
    // The bottom margin is one more than the top because paintEvent() draws a 1-pixel line along
    // the lower edge: 11 - 1 leaves 10 clear on both sides.
    rows->setContentsMargins(kMarginX, 10, kMarginX, 11);
    rows->setSpacing(kRowGap);
    // A row left empty takes no room.
    for (QHBoxLayout*& row : m_rows) {
        row = new QHBoxLayout;
        row->setSpacing(kSpacing);
        rows->addLayout(row);
    }

    m_strategyLabel = new QLabel(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = new ElidedLabel(1, this);
    m_name->setObjectName(QStringLiteral("setupStrategyName"));
    m_name->setMaximumWidth(kNameMaxWidth);
    nameRow->addWidget(m_name, 1, Qt::AlignVCenter);
    m_edit = new SetupPill(this);
    m_edit->setObjectName(QStringLiteral("setupEditStrategy"));
    m_edit->setLeadingIcon(MaterialIconName("edit"));
    connect(m_edit, &QAbstractButton::clicked, this, [this] { m_view->editStrategy(); });
    nameRow->addWidget(m_edit, 0, Qt::AlignVCenter);
    m_strategyBox = captionedBox(this, m_strategyLabel, nameRow);

    m_divider = new QWidget(this);
    m_divider->setFixedSize(1, 36);

    m_periodLabel = new QLabel(this);
    m_period = new SetupPill(this);
    m_period->setObjectName(QStringLiteral("setupPeriod"));
    connect(m_period, &QAbstractButton::clicked, this, [this] { m_view->openDateRangeDialog(); });
    m_periodBox = captionedBox(this, m_periodLabel, single(m_period));

    m_capitalLabel = new QLabel(this);
    CompactTextField::Options capital;
    capital.hint = QStringLiteral("初始资金...");
    capital.width = 80;
    capital.keyboardType = KeyboardType::Number;
    capital.inputAction = InputAction::Done;
    capital.height = 32;
    m_capital = new CompactTextField(capital, this);
    m_capital->setObjectName(QStringLiteral("setupCapital"));
    // textEdited fires for the user's typing only, not for setText(), so refresh() can write the
    // state's value into the field without sending it back to the state.
    connect(m_capital, &QLineEdit::textEdited, this, [this](const QString& text) { m_view->state().capital().setValue(text); });
    m_capitalBox = captionedBox(this, m_capitalLabel, single(m_capital));

    m_risk = new PositionRiskChip(&m_view->state(), this);

    auto* stocks = new QHBoxLayout;
    stocks->setSpacing(8);
    m_add = new SetupPill(this);
    m_add->setObjectName(QStringLiteral("setupAddStock"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_view->promptAddStock(); });
    stocks->addWidget(m_add);
    m_chips = new BacktestStockChips([this](int index) { m_view->removeStockAt(index); }, this);
    stocks->addWidget(m_chips, 1);
    m_stockBox = new QWidget(this);
    m_stockBox->setLayout(stocks);
    stocks->setContentsMargins(0, 0, 0, 0);

    GradientButton::Options start;
    start.label = QStringLiteral("开始回测");
    start.icon = materialIcon("play_arrow", Qt::white);
    start.height = 34;
    start.onPressed = [this] { m_view->runBacktest(); };
    m_start = new GradientButton(start, this);
    m_start->setObjectName(QStringLiteral("setupStart"));
    // Until this call the parts stand in no row. One row is only a starting point: the width is
    // not known yet, and updateArrangement() corrects the count later.
    arrange(1);
}

namespace {

// The least width a layout gives a widget: the explicit minimum, such as those refresh() sets, or
// the widget's own minimum hint, whichever is larger. Without an explicit minimum the first is 0
// and the hint decides.
int minWidth(const QWidget* w)
{
    return std::max(w->minimumWidth(), w->minimumSizeHint().width());
}

} // namespace

// The width at which the strategy group shows the name uncut, or cut only by its cap. With a name
// of 210, an edit chip of 60 and a caption of 56: min(210, 180) + 6 + 60 = 246, and max(56, 246) =
// 246. The 6 must match the spacing of the name row.
int WorkbenchBacktestSetupBar::strategyWidth() const
{
    // The name at its own width up to its cap.
    const int name = std::min(m_name->sizeHint().width(), kNameMaxWidth) + 6 + m_edit->sizeHint().width();
    return std::max(m_strategyLabel->sizeHint().width(), name);
}

// Seven parts stand in one row, so there are six gaps: margins and gaps alone take 2 * 16 + 6 * 14
// = 116. Chips count for at most 240, so a long stock list does not force a second row by itself:
// chips 500 wide count as 240, chips 90 wide as 90. A part added to the row needs its width and
// one more gap here.
int WorkbenchBacktestSetupBar::oneRowWidth() const
{
    // The chips with room for at least a few of them.
    const int strategy = strategyWidth();
    const int stocks = m_add->sizeHint().width() + 8 + std::min(m_chips->sizeHint().width(), kChipRoom);
    const int parts = strategy + m_divider->width() + m_periodBox->sizeHint().width() + m_capitalBox->sizeHint().width() +
                      m_risk->sizeHint().width() + stocks + m_start->sizeHint().width();
    return 2 * kMarginX + parts + 6 * kSpacing;
}

// The wider of the two rows decides. The first holds five parts with four gaps; the stretch before
// the start button adds none. The second holds the settings chip, one gap and the stock group,
// whose chips count as 120 however many there are. First 640 and second 400 give 32 + 640 = 672.
int WorkbenchBacktestSetupBar::twoRowWidth() const
{
    const int strategy = strategyWidth();
    const int first = strategy + m_divider->width() + m_periodBox->sizeHint().width() + m_capitalBox->sizeHint().width() +
                      m_start->sizeHint().width() + 4 * kSpacing;
    const int second = m_risk->sizeHint().width() + m_add->sizeHint().width() + 8 + kChipMinRoom + kSpacing;
    return 2 * kMarginX + std::max(first, second);
}

// Takes every part out of whichever row holds it and adds it again in the order for the new count.
// The widgets themselves are kept, so the capital field's text and the signal connections survive.
// Removing a part from a row that does not hold it does nothing, which is why all rows can be
// tried for each part.
void WorkbenchBacktestSetupBar::arrange(int rows)
{
    m_rowCount = rows;
    for (QHBoxLayout* row : m_rows) {
        for (QWidget* w : {m_strategyBox, m_divider, m_periodBox, m_capitalBox, static_cast<QWidget*>(m_risk), m_stockBox,
                           static_cast<QWidget*>(m_start)})
            row->removeWidget(w);
        // With the widgets gone only the stretches remain; left in place, they would pile up with
        // every rearrangement.
        while (QLayoutItem* item = row->takeAt(0))
            delete item;
    }
    QHBoxLayout* first = m_rows[0];
    // The name gives way first, down to a few characters; every other part keeps its width.
    first->addWidget(m_strategyBox, 0);
    if (rows == 3) {
        // The name and the start button above; period, capital and settings; the stocks as wide
        // as the bar.
        m_divider->hide();
        // Takes the spare width, so that the start button added at the end stands at the right
        // edge.
        first->addStretch(1);
        m_rows[1]->addWidget(m_periodBox, 0, Qt::AlignBottom);
        m_rows[1]->addWidget(m_capitalBox, 0, Qt::AlignBottom);
        m_rows[1]->addWidget(m_risk, 0, Qt::AlignBottom);
        m_rows[1]->addStretch(1);
        m_rows[2]->addWidget(m_stockBox, 1, Qt::AlignVCenter);
    } else {
        m_divider->show();
        first->addWidget(m_divider, 0, Qt::AlignVCenter);
        first->addWidget(m_periodBox, 0, Qt::AlignBottom);
        first->addWidget(m_capitalBox, 0, Qt::AlignBottom);
        if (rows == 2) {
            // The stocks get a row of their own under the rest, as wide as the bar.
            first->addStretch(1);
            m_rows[1]->addWidget(m_risk, 0, Qt::AlignVCenter);
            m_rows[1]->addWidget(m_stockBox, 1, Qt::AlignVCenter);
        } else {
            first->addWidget(m_risk, 0, Qt::AlignBottom);
            // The only stretching part in this row, so any width beyond the hints goes to the
            // chips.
            first->addWidget(m_stockBox, 1, Qt::AlignBottom);
        }
    }
    first->addWidget(m_start, 0, Qt::AlignBottom);
    // The rows' layout still counts the rows as they were (empty or not): measured anew.
    layout()->invalidate();
    updateGeometry();
}

// Uses the minimum widths, not the size hints, so the name counts in its shortened form. With a
// strategy group of 120 and a start button of 110 the first row needs 120 + 14 + 110 = 244; with
// 180, 80 and 90 the second needs 350 + 28 = 378; with stocks at 230 the result is 32 + 378 = 410.
// The height is that of the present rows.
QSize WorkbenchBacktestSetupBar::minimumSizeHint() const
{
    // The width of three rows, whichever stand now: the bar may always be narrowed to it.
    const int first = minWidth(m_strategyBox) + kSpacing + minWidth(m_start);
    const int second = minWidth(m_periodBox) + minWidth(m_capitalBox) + minWidth(m_risk) + 2 * kSpacing;
    return {2 * kMarginX + std::max({first, second, minWidth(m_stockBox)}), QWidget::minimumSizeHint().height()};
}

// With thresholds of 1040 and 760, a width of 900 gives two rows, 1040 exactly gives one and 759
// gives three. Calling arrange() only on a change matters because it asks for new geometry, which
// can bring another resize event: at the same width the count is the same and the chain ends.
void WorkbenchBacktestSetupBar::updateArrangement()
{
    const int rows = width() >= oneRowWidth() ? 1 : width() >= twoRowWidth() ? 2 : 3;
    if (rows != m_rowCount)
        arrange(rows);
}

void WorkbenchBacktestSetupBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateArrangement();
}

// The order counts: texts and fonts first, then the minimum widths measured from them, then the
// arrangement that depends on both. A new control must have its text set before the measuring
// below.
void WorkbenchBacktestSetupBar::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    BacktestViewState& s = m_view->state();
    styleSetupCaption(m_strategyLabel, t);
    m_strategyLabel->setText(localizeText(QStringLiteral("当前策略")));
    m_name->setTextFont(t.titleFont(14.5, 700));
    m_name->setColor(t.text);
    m_name->setText(setupStrategyName(s.strategy()));
    m_edit->setLook(editChipLook(t));
    m_edit->setText(localizeText(QStringLiteral("修改")));
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.divider.name(QColor::HexArgb)));

    styleSetupCaption(m_periodLabel, t);
    m_periodLabel->setText(localizeText(QStringLiteral("回测区间")));
    m_period->setLook(periodBoxLook(t));
    m_period->setTrailingIcon(MaterialIconName("calendar_today"), t.primary);
    m_period->setText(setupPeriodText(s.startDate(), s.endDate(), QStringLiteral(" ~ ")));

    styleSetupCaption(m_capitalLabel, t);
    m_capitalLabel->setText(localizeText(QStringLiteral("初始资金")));
    const QString capitalText = s.capital().value();
    // setText() would move the cursor to the end and clear the undo history, so an unchanged text
    // is left alone while the user types.
    if (m_capital->text() != capitalText)
        m_capital->setText(capitalText);
    m_capital->refresh();

    m_risk->refresh();
    m_add->setLook(secondaryButtonLook(t));
    m_add->setLeadingIcon(MaterialIconName("add_circle_outline"), t.primary);
    m_add->setText(localizeText(QStringLiteral("添加股票")));
    m_chips->setStocks(s.stockCodes(), s.stockNames());
    m_chips->refresh();
    m_start->refresh();
    // The parts keep their own widths: only the name gives way, down to a few characters.
    const QFontMetrics nameMetrics(t.titleFont(14.5, 700));
    // Room for six full-width characters, or the whole name if that is shorter. At 15 per
    // character the limit is 90: a name of 210 may shrink to 90, while one of 45 keeps its 45. The
    // tooltip gives the full name when it is cut.
    m_name->setMinimumWidth(std::min(m_name->sizeHint().width(), nameMetrics.horizontalAdvance(QString(kNameMinChars, QChar(0x4E00)))));
    m_name->setToolTip(m_name->text());
    for (QWidget* w : {m_periodBox, m_capitalBox, static_cast<QWidget*>(m_risk), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_start)})
        w->setMinimumWidth(w->sizeHint().width());
    m_chips->setMinimumWidth(std::min(m_chips->sizeHint().width(), kChipMinRoom));
    // New texts can change the needed widths without any resize event, so the row count is checked
    // here too.
    updateArrangement();
    update();
}

void WorkbenchBacktestSetupBar::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.fillRect(rect(), t.subtleSurface);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.divider);
}

} // namespace tavo
