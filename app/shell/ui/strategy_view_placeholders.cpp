/*
 * Provides simple pages that show what they were opened with, and registers them as strategy
 * screens. Each constructor adds a detail label to the base page and then calls refresh, which
 * writes the label again from the stored values. The two pane views can be given another strategy
 * later, which goes through the same refresh. The two full pages have a back button instead, which
 * pops them from the page navigator.
 */
#include "shell/ui/strategy_view_placeholders.h"

#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/page_navigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavo {

namespace {

// Only a record with sid 0 and no name counts as new. An empty name with sid 7 gives the unnamed
// text, and sid 0 with a name shows that name. Names go through localizeName, the fixed wording
// through localizeText.
QString strategyName(const StrategyRecord& s)
{
    if (s.sid == 0 && s.name.isEmpty())
        return localizeText(QStringLiteral("新建策略"));
    return s.name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(s.name);
}

// A label under the placeholder's title for what the view was given.
QLabel* addDetail(PlaceholderPage* page)
{
    auto* label = new QLabel(page);
    label->setObjectName(QStringLiteral("placeholderDetail"));
    // Plain text keeps Qt from reading a user's name as markup, so a name like <b>x</b> appears as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
        // After the icon, its gap and the title.
        column->insertSpacing(3, 10);
        // The spacing inserted just before took index 3, so the label belongs at 4. These
        // positions depend on the order of items in the base page's column.
        column->insertWidget(4, label, 0, Qt::AlignHCenter);
    }
    return label;
}

// Font and colour are read from the current theme on each call, so running refresh after a theme
// change is enough to restyle the label.
void styleDetail(QLabel* label, const QString& text)
{
    const ThemeTokens& t = ThemeTokens::current();
    label->setFont(t.bodyFont(14, 600));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.primary.name()));
    label->setText(text);
}

} // namespace

StrategyEditorPlaceholder::StrategyEditorPlaceholder(StrategyEditorViewConfig config, QWidget* parent)
    : PlaceholderPage(QStringLiteral("StrategyEditorView"), QStringLiteral("策略编辑器"),
                      QStringLiteral("在画布上组合买入、卖出、止盈与止损条件，校验后保存。"), "edit_note", parent),
      m_config(std::move(config))
{
    // The label must exist before refresh can fill it. The call is made here because a virtual
    // call during the base class's construction does not reach this override.
    m_detail = addDetail(this);
    refresh();
}

QString StrategyEditorPlaceholder::detailText() const
{
    return strategyName(m_config.strategy);
}

void StrategyEditorPlaceholder::setHostStrategy(const StrategyRecord& strategy)
{
    m_config.strategy = strategy;
    refresh();
}

void StrategyEditorPlaceholder::refresh()
{
    PlaceholderPage::refresh();
    if (m_detail)
        styleDetail(m_detail, detailText());
}

BacktestViewPlaceholder::BacktestViewPlaceholder(WorkbenchBacktestViewConfig config, QWidget* parent)
    : PlaceholderPage(QStringLiteral("WorkbenchBacktestView"), QStringLiteral("策略回测"),
                      QStringLiteral("设置回测区间、资金与股票，查看合并收益曲线、交易记录与指标。"), "timeline", parent),
      m_config(std::move(config))
{
    m_detail = addDetail(this);
    refresh();
}

QString BacktestViewPlaceholder::detailText() const
{
    QStringList lines{strategyName(m_config.strategy)};
    // A missing code and an empty one are treated alike: the stock line is left out, even if a
    // name was given. With code C alone the line ends in C, and with name N as well it ends in "N
    // C".
    const QString code = m_config.initialCode.value_or(QString());
    if (!code.isEmpty()) {
        const QString name = m_config.initialName.value_or(QString());
        lines << localizeText(QStringLiteral("回测股票")) + QStringLiteral("：")
                     + (name.isEmpty() ? code : localizeName(name) + QLatin1Char(' ') + code);
    }
    if (m_config.autoRun)
        lines << localizeText(QStringLiteral("载入设置后立即回测"));
    return lines.join(QLatin1Char('\n'));
}

void BacktestViewPlaceholder::setHostStrategy(const StrategyRecord& strategy)
{
    // Only the strategy is replaced. The stock and the auto-run setting from the original
    // configuration stay and are shown with the new name.
    m_config.strategy = strategy;
    refresh();
}

void BacktestViewPlaceholder::refresh()
{
    PlaceholderPage::refresh();
    if (m_detail)
        styleDetail(m_detail, detailText());
}

StrategyEditorPagePlaceholder::StrategyEditorPagePlaceholder(StrategyEditorPageConfig config, QWidget* parent)
    : PlaceholderPage(QStringLiteral("StrategyEditorPage"), QStringLiteral("策略编辑页"),
                      QStringLiteral("在编辑器中组合条件并保存，或切换到回测查看收益与交易记录。"), "edit_note", parent),
      m_config(std::move(config))
{
    m_detail = addDetail(this);
    // The button is a child of the page but not part of its layout, so it does not shift the
    // centred column. It has to be positioned by hand in resizeEvent.
    auto* back = new IconButton("arrow_back", 36, 20, this);
    back->setObjectName(QStringLiteral("editorPageBack"));
    connect(back, &QAbstractButton::clicked, this, [this] { PageNavigator::pop(this); });
    m_back = back;
    refresh();
}

QString StrategyEditorPagePlaceholder::detailText() const
{
    QStringList lines{strategyName(m_config.strategy)};
    // This line is always present and names the side the page was asked to open on, editor or
    // backtest.
    lines << localizeText(m_config.startEditing ? QStringLiteral("编辑策略") : QStringLiteral("策略回测"));
    const QString code = m_config.stockCode.value_or(QString());
    if (!code.isEmpty()) {
        const QString name = m_config.stockName.value_or(QString());
        lines << localizeText(QStringLiteral("回测股票")) + QStringLiteral("：")
                     + (name.isEmpty() ? code : localizeName(name) + QLatin1Char(' ') + code);
    }
    if (m_config.autoRunBacktest)
        lines << localizeText(QStringLiteral("载入设置后立即回测"));
    return lines.join(QLatin1Char('\n'));
}

void StrategyEditorPagePlaceholder::refresh()
{
    PlaceholderPage::refresh();
    if (m_detail)
        styleDetail(m_detail, detailText());
    // The tooltip is set here and not in the constructor, so that it follows a change of wording.
    if (m_back)
        m_back->setToolTip(localizeText(QStringLiteral("返回")));
}

void StrategyEditorPagePlaceholder::resizeEvent(QResizeEvent* event)
{
    PlaceholderPage::resizeEvent(event);
    m_back->move(16, 14);
}

CustomStrategyScreeningPlaceholder::CustomStrategyScreeningPlaceholder(std::int64_t sid, QWidget* parent)
    : PlaceholderPage(QStringLiteral("CustomStrategyScreeningPage"), QStringLiteral("自定义策略选股"),
                      QStringLiteral("用这条策略筛选全市场，查看命中个股与 K 线。"), "auto_awesome", parent),
      m_sid(sid)
{
    m_detail = addDetail(this);
    auto* back = new IconButton("arrow_back", 36, 20, this);
    back->setObjectName(QStringLiteral("screeningPageBack"));
    connect(back, &QAbstractButton::clicked, this, [this] { PageNavigator::pop(this); });
    m_back = back;
    refresh();
}

void CustomStrategyScreeningPlaceholder::refresh()
{
    PlaceholderPage::refresh();
    // The page receives only the strategy's number, so it shows that and no name.
    if (m_detail)
        styleDetail(m_detail, localizeText(QStringLiteral("策略编号")) + QStringLiteral("：") + QString::number(m_sid));
    if (m_back)
        m_back->setToolTip(localizeText(QStringLiteral("返回")));
}

void CustomStrategyScreeningPlaceholder::resizeEvent(QResizeEvent* event)
{
    PlaceholderPage::resizeEvent(event);
    // The offset from the top left corner is fixed and does not depend on the new size.
    m_back->move(16, 14);
}

// Only empty hooks are filled, so a view installed earlier is kept and a second call changes
// nothing. The three view hooks return a new widget without a parent to their caller, while the
// two page hooks push the page themselves.
void installStrategyScreenPlaceholders()
{
    StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    if (!hooks.editorView)
        hooks.editorView = [](const StrategyEditorViewConfig& c) -> QWidget* { return new StrategyEditorPlaceholder(c); };
    if (!hooks.workbenchBacktestView)
        hooks.workbenchBacktestView = [](const WorkbenchBacktestViewConfig& c) -> QWidget* {
            return new BacktestViewPlaceholder(c);
        };
    // The same placeholder serves both backtest hooks, which requires this configuration to be
    // accepted where a WorkbenchBacktestViewConfig is expected.
    if (!hooks.editorBacktestView)
        hooks.editorBacktestView = [](const EditorBacktestViewConfig& c) -> QWidget* { return new BacktestViewPlaceholder(c); };
    if (!hooks.openEditorPage)
        hooks.openEditorPage = [](const StrategyEditorPageConfig& c) { PageNavigator::push(new StrategyEditorPagePlaceholder(c)); };
    if (!hooks.openCustomStrategyScreeningPage)
        hooks.openCustomStrategyScreeningPage = [](std::int64_t sid) { PageNavigator::push(new CustomStrategyScreeningPlaceholder(sid)); };
}

} // namespace tavo
