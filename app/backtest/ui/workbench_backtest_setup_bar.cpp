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

QHBoxLayout* single(QWidget* w)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(w);
    return l;
}

} // namespace

WorkbenchBacktestSetupBar::WorkbenchBacktestSetupBar(WorkbenchBacktestView* view) : QWidget(view), m_view(view)
{
    setObjectName(QStringLiteral("WorkbenchBacktestSetupBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 11);
    row->setSpacing(14);

    m_strategyLabel = new QLabel(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = new ElidedLabel(1, this);
    m_name->setObjectName(QStringLiteral("setupStrategyName"));
    m_name->setMaximumWidth(180);
    nameRow->addWidget(m_name, 0, Qt::AlignVCenter);
    m_edit = new SetupPill(this);
    m_edit->setObjectName(QStringLiteral("setupEditStrategy"));
    m_edit->setLeadingIcon(MaterialIconName("edit"));
    connect(m_edit, &QAbstractButton::clicked, this, [this] { m_view->editStrategy(); });
    nameRow->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addLayout(captionedLayout(m_strategyLabel, nameRow));

    m_divider = new QWidget(this);
    m_divider->setFixedSize(1, 36);
    row->addWidget(m_divider, 0, Qt::AlignVCenter);

    m_periodLabel = new QLabel(this);
    m_period = new SetupPill(this);
    m_period->setObjectName(QStringLiteral("setupPeriod"));
    connect(m_period, &QAbstractButton::clicked, this, [this] { m_view->openDateRangeDialog(); });
    row->addLayout(captionedLayout(m_periodLabel, single(m_period)));

    m_capitalLabel = new QLabel(this);
    CompactTextField::Options capital;
    capital.hint = QStringLiteral("初始资金...");
    capital.width = 80;
    capital.keyboardType = KeyboardType::Number;
    capital.inputAction = InputAction::Done;
    capital.height = 32;
    m_capital = new CompactTextField(capital, this);
    m_capital->setObjectName(QStringLiteral("setupCapital"));
    connect(m_capital, &QLineEdit::textEdited, this, [this](const QString& text) { m_view->state().capital().setValue(text); });
    row->addLayout(captionedLayout(m_capitalLabel, single(m_capital)));

    m_risk = new PositionRiskChip(&m_view->state(), this);
    row->addWidget(m_risk, 0, Qt::AlignBottom);

    auto* stocks = new QHBoxLayout;
    stocks->setSpacing(8);
    m_add = new SetupPill(this);
    m_add->setObjectName(QStringLiteral("setupAddStock"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_view->promptAddStock(); });
    stocks->addWidget(m_add);
    m_chips = new BacktestStockChips([this](int index) { m_view->removeStockAt(index); }, this);
    stocks->addWidget(m_chips, 1);
    auto* stockBox = new QWidget(this);
    stockBox->setLayout(stocks);
    stocks->setContentsMargins(0, 0, 0, 0);
    stockBox->setMinimumWidth(120);
    row->addWidget(stockBox, 1, Qt::AlignBottom);

    GradientButton::Options start;
    start.label = QStringLiteral("开始回测");
    start.icon = materialIcon("play_arrow", Qt::white);
    start.height = 34;
    start.onPressed = [this] { m_view->runBacktest(); };
    m_start = new GradientButton(start, this);
    m_start->setObjectName(QStringLiteral("setupStart"));
    row->addWidget(m_start, 0, Qt::AlignBottom);
}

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
