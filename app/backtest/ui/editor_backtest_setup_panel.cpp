/*
 * Shows the backtest setup in two forms in one column, a full card and a compact summary, and
 * passes the user's actions on to the view or its state. The constructor builds both forms once;
 * refresh() then fills them from the state and shows the one that showsSummary() picks. Folding
 * and unfolding just set a flag in the state, so the visible form changes when refresh() next
 * runs. paintEvent() asks the same question to draw the frame around the form in use.
 */
#include "backtest/ui/editor_backtest_setup_panel.h"

#include "backtest/backtest_setup_text.h"
#include "backtest/ui/backtest_stock_chips.h"
#include "backtest/ui/editor_backtest_view.h"
#include "backtest/ui/position_risk_menu.h"
#include "backtest/ui/setup_styles.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/gradient_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {

namespace {

constexpr int kCardRadius = 14;

// The returned layout has no parent yet; the caller has to add it to another layout, which then
// takes ownership.
QVBoxLayout* captionedField(QLabel* caption, QWidget* field)
{
    auto* col = new QVBoxLayout;
    col->setSpacing(6);
    col->addWidget(caption);
    col->addWidget(field);
    return col;
}

} // namespace

// The view is both the parent and the source of the state, so it must not be null, and its state
// must already be usable because buildCard() takes a pointer to it. Neither form is hidden here;
// that waits for the first refresh().
EditorBacktestSetupPanel::EditorBacktestSetupPanel(EditorBacktestView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("EditorBacktestSetupPanel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 8);
    col->setSpacing(0);
    buildCard();
    buildSummary();
    col->addWidget(m_card);
    col->addWidget(m_summary);
}

void EditorBacktestSetupPanel::buildCard()
{
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("backtestSetupCard"));
    auto* rows = new QVBoxLayout(m_card);
    rows->setContentsMargins(16, 14, 16, 14);
    rows->setSpacing(14);

    // 1: the strategy, fold, run.
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* who = new QVBoxLayout;
    who->setSpacing(4);
    m_strategyLabel = new QLabel(m_card);
    who->addWidget(m_strategyLabel);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = new ElidedLabel(2, m_card);
    m_name->setObjectName(QStringLiteral("setupStrategyName"));
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nameRow->addWidget(m_name, 0, Qt::AlignVCenter);
    m_edit = new SetupPill(m_card);
    m_edit->setObjectName(QStringLiteral("setupEditStrategy"));
    m_edit->setLeadingIcon(MaterialIconName("edit"));
    connect(m_edit, &QAbstractButton::clicked, this, [this] { m_view->editStrategy(); });
    nameRow->addWidget(m_edit, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the edit pill stays next to the name instead of
    // drifting to the far side.
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    top->addLayout(who, 1);
    m_collapse = new SetupPill(m_card);
    m_collapse->setObjectName(QStringLiteral("setupCollapse"));
    m_collapse->setLeadingIcon(MaterialIconName("arrow_upward"));
    // This has a visible effect just when there are results, since showsSummary() keeps the card
    // open without them; refresh() hides the button in that case.
    connect(m_collapse, &QAbstractButton::clicked, this, [this] {
        hapticLightImpact();
        m_view->state().setSetupExpanded(false);
    });
    top->addWidget(m_collapse, 0, Qt::AlignVCenter);
    GradientButton::Options start;
    start.label = QStringLiteral("开始回测");
    start.icon = materialIcon("play_arrow", Qt::white);
    start.height = 38;
    start.onPressed = [this] { m_view->runBacktest(); };
    m_start = new GradientButton(start, m_card);
    m_start->setObjectName(QStringLiteral("setupStart"));
    top->addWidget(m_start, 0, Qt::AlignVCenter);
    rows->addLayout(top);

    // 2: period and capital, 3 : 2.
    auto* mid = new QHBoxLayout;
    mid->setSpacing(12);
    m_periodLabel = new QLabel(m_card);
    m_period = new SetupPill(m_card);
    m_period->setObjectName(QStringLiteral("setupPeriod"));
    m_period->setTrailingIcon(MaterialIconName("calendar_today"));
    connect(m_period, &QAbstractButton::clicked, this, [this] { m_view->openDateRangeDialog(); });
    mid->addLayout(captionedField(m_periodLabel, m_period), 3);
    m_capitalLabel = new QLabel(m_card);
    CompactTextField::Options capital;
    capital.hint = QStringLiteral("资金...");
    capital.keyboardType = KeyboardType::Number;
    capital.alignment = Qt::AlignLeft;
    capital.inputAction = InputAction::Done;
    capital.height = 32;
    m_capital = new CompactTextField(capital, m_card);
    m_capital->setObjectName(QStringLiteral("setupCapital"));
    // textEdited fires for typing but not for setText(), so the write in refresh() does not come
    // back here. The text goes to the state as typed, with no parsing at this point.
    connect(m_capital, &QLineEdit::textEdited, this, [this](const QString& text) { m_view->state().capital().setValue(text); });
    // The factors share what the 12-pixel gap leaves: of 512 pixels the period gets 300 and the
    // capital 200, unless a minimum size needs more.
    mid->addLayout(captionedField(m_capitalLabel, m_capital), 2);
    rows->addLayout(mid);

    // 3: stocks.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_add = new SetupPill(m_card);
    m_add->setObjectName(QStringLiteral("setupAddStock"));
    m_add->setLeadingIcon(MaterialIconName("add_circle_outline"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_view->promptAddStock(); });
    bottom->addWidget(m_add);
    // The chip keeps working on the view's own state through this pointer, not on a snapshot made
    // by the panel.
    m_risk = new PositionRiskChip(&m_view->state(), m_card);
    bottom->addWidget(m_risk);
    // The index goes straight to removeStockAt(), so the chips must keep the order of the stock
    // lists that refresh() hands them.
    m_chips = new BacktestStockChips([this](int index) { m_view->removeStockAt(index); }, m_card);
    bottom->addWidget(m_chips, 1);
    rows->addLayout(bottom);
}

void EditorBacktestSetupPanel::buildSummary()
{
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("backtestSetupSummary"));
    auto* row = new QHBoxLayout(m_summary);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(10);
    m_summaryArea = new QWidget(m_summary);
    m_summaryArea->setObjectName(QStringLiteral("setupSummaryArea"));
    m_summaryArea->setCursor(Qt::PointingHandCursor);
    // The area is a plain widget without a click signal, so eventFilter() turns a mouse release on
    // it into expand().
    m_summaryArea->installEventFilter(this);
    auto* text = new QVBoxLayout(m_summaryArea);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(3);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_summaryName = new ElidedLabel(2, m_summaryArea);
    m_summaryName->setObjectName(QStringLiteral("summaryStrategyName"));
    nameRow->addWidget(m_summaryName, 0, Qt::AlignVCenter);
    m_summaryEdit = new SetupPill(m_summaryArea);
    m_summaryEdit->setObjectName(QStringLiteral("summaryEditStrategy"));
    connect(m_summaryEdit, &QAbstractButton::clicked, this, [this] { m_view->editStrategy(); });
    nameRow->addWidget(m_summaryEdit, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    text->addLayout(nameRow);
    m_summaryText = new ElidedLabel(2, m_summaryArea);
    m_summaryText->setObjectName(QStringLiteral("summaryText"));
    text->addWidget(m_summaryText);
    row->addWidget(m_summaryArea, 1);
    m_tune = new SetupPill(m_summary);
    m_tune->setObjectName(QStringLiteral("summaryTune"));
    m_tune->setLeadingIcon(MaterialIconName("tune"));
    connect(m_tune, &QAbstractButton::clicked, this, [this] { expand(); });
    row->addWidget(m_tune, 0, Qt::AlignVCenter);
    GradientButton::Options rerun;
    rerun.label = QStringLiteral("重测");
    rerun.icon = materialIcon("refresh", Qt::white);
    rerun.height = 32;
    rerun.labelSize = 13;
    rerun.onPressed = [this] { m_view->runBacktest(); };
    m_rerun = new GradientButton(rerun, m_summary);
    m_rerun->setObjectName(QStringLiteral("summaryRerun"));
    row->addWidget(m_rerun, 0, Qt::AlignVCenter);
}

// Used by both the tune pill and a click on the summary area. The results are left alone, so the
// card can be folded again afterwards.
void EditorBacktestSetupPanel::expand()
{
    hapticLightImpact();
    m_view->state().setSetupExpanded(true);
}

bool EditorBacktestSetupPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_summaryArea && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, even when the pointer has moved
        // away. The position test lets the user cancel by dragging off the area before letting go.
        if (e->button() == Qt::LeftButton && m_summaryArea->rect().contains(e->position().toPoint())) {
            expand();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Without results the card shows even if the expanded flag is false. With results the flag
// decides: false gives the summary, true the card.
bool EditorBacktestSetupPanel::showsSummary() const
{
    const BacktestViewState& s = m_view->state();
    return !s.results().isEmpty() && !s.setupExpanded();
}

void EditorBacktestSetupPanel::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    BacktestViewState& s = m_view->state();
    const bool summary = showsSummary();
    m_card->setVisible(!summary);
    m_summary->setVisible(summary);
    // Both forms are filled from the same values on each run, the hidden one too, so they agree
    // whichever is shown next.
    const QString name = setupStrategyName(s.strategy());

    styleSetupCaption(m_strategyLabel, t);
    m_strategyLabel->setText(localizeText(QStringLiteral("当前策略")));
    m_name->setTextFont(t.titleFont(16, 700));
    m_name->setColor(t.text);
    m_name->setText(name);
    m_edit->setLook(editChipLook(t));
    m_edit->setText(localizeText(QStringLiteral("修改")));
    m_collapse->setLook(secondaryButtonLook(t, 34));
    m_collapse->setText(localizeText(QStringLiteral("收起")));
    m_collapse->setVisible(!s.results().isEmpty());

    styleSetupCaption(m_periodLabel, t);
    m_periodLabel->setText(localizeText(QStringLiteral("回测区间")));
    SetupPill::Look period = periodBoxLook(t);
    period.expand = true;
    m_period->setLook(period);
    m_period->setTrailingIcon(MaterialIconName("calendar_today"), t.primary);
    m_period->setText(setupPeriodText(s.startDate(), s.endDate(), QStringLiteral(" ~ ")));
    styleSetupCaption(m_capitalLabel, t);
    m_capitalLabel->setText(localizeText(QStringLiteral("初始资金")));
    const QString capitalText = m_view->state().capital().value();
    // QLineEdit::setText() moves the cursor to the end and clears the undo history even for equal
    // text. After a keystroke the state normally holds what the field shows, so skipping the write
    // lets the user go on typing in the middle of a number.
    if (m_capital->text() != capitalText)
        m_capital->setText(capitalText);
    m_capital->refresh();

    m_add->setLook(secondaryButtonLook(t));
    m_add->setLeadingIcon(MaterialIconName("add_circle_outline"), t.primary);
    m_add->setText(localizeText(QStringLiteral("加股")));
    m_risk->refresh();
    m_chips->setStocks(s.stockCodes(), s.stockNames());
    m_chips->refresh();

    m_summaryName->setTextFont(t.titleFont(15, 700));
    m_summaryName->setColor(t.text);
    m_summaryName->setText(name);
    m_summaryEdit->setLook(editChipLook(t));
    m_summaryEdit->setText(localizeText(QStringLiteral("改策略")));
    m_summaryText->setTextFont(t.bodyFont(12.5));
    m_summaryText->setColor(t.textMuted);
    // The same period as on the card, but with a tight "~" in place of " ~ " to save width.
    m_summaryText->setText(setupStocksText(s.stockCodes(), s.stockNames()) + QStringLiteral(" · ")
                           + setupPeriodText(s.startDate(), s.endDate(), QStringLiteral("~")));
    m_tune->setLook(secondaryButtonLook(t));
    m_tune->setLeadingIcon(MaterialIconName("tune"), t.primary);
    m_tune->setText(localizeText(QStringLiteral("调参")));
    m_start->refresh();
    m_rerun->refresh();
    // The frame belongs to the panel and not to the forms, so it needs its own repaint when the
    // form or the theme changes.
    update();
}

void EditorBacktestSetupPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This reads the state afresh, while visibility was set in refresh(). After a state change
    // refresh() has to run first, or the frame would follow the geometry of the hidden form.
    QWidget* shown = showsSummary() ? m_summary : m_card;
    // The half-pixel inset centres the 1-pixel pen on whole pixels. A form at x 12 with width 400
    // gives edges at 12.5 and 411.5, so the lines cover 12 to 13 and 411 to 412 and stay sharp.
    const QRectF box = QRectF(shown->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.border, 1));
    // The dark theme lays a faint white film over what lies behind; the light theme uses solid
    // white.
    p.setBrush(t.dark ? withOpacity(Qt::white, 0.04) : QColor(Qt::white));
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

} // namespace tavo
