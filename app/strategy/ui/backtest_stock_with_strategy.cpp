#include "strategy/ui/backtest_stock_with_strategy.h"

#include "platform/haptics.h"
#include "strategy/model/strategy_service.h"
#include "strategy/ui/apply_strategy_sheet.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "text/localization.h"
#include "widgets/ui/confirm_dialog.h"

#include <QPointer>
#include <QWidget>

namespace tavo {

namespace {

void openEditorPage(StrategyEditorPageConfig config)
{
    if (const auto& open = StrategyScreenHooks::instance().openEditorPage)
        open(config);
}

void offerNewStrategy(QWidget* context, const QString& code, const QString& name)
{
    ConfirmDialogOptions o;
    o.title = QStringLiteral("暂无量化策略");
    o.confirmLabel = QStringLiteral("新建策略");
    o.cancelLabel = QStringLiteral("取消");
    // The stock's name is shown as a name: wording never changes it.
    o.localizedContent = [code, name] {
        return localizeText(QStringLiteral("当前暂无自定义策略，是否新建一个策略并套用对「")) + localizeName(name) + QLatin1Char('(')
               + code + QLatin1Char(')') + localizeText(QStringLiteral("」进行回测？"));
    };
    showConfirmDialog(
        context, std::move(o),
        [code, name](std::optional<bool> confirmed) {
            if (!confirmed.value_or(false))
                return;
            // The user builds the strategy first: nothing runs by itself.
            StrategyEditorPageConfig c;
            c.strategy = newBacktestStrategy();
            c.startEditing = true;
            c.stockCode = code;
            c.stockName = name;
            c.autoRunBacktest = false;
            openEditorPage(std::move(c));
        },
        context);
}

} // namespace

StrategyRecord newBacktestStrategy()
{
    StrategyRecord s;
    s.name = localizeText(QStringLiteral("新建回测策略"));
    return s;
}

void openStrategyBacktestForStock(const StrategyRecord& strategy, const QString& code, const QString& name)
{
    StrategyEditorPageConfig c;
    c.strategy = strategy;
    c.startEditing = false;
    c.stockCode = code;
    c.stockName = name;
    c.autoRunBacktest = true;
    openEditorPage(std::move(c));
}

void backtestStockWithStrategy(QWidget* context, const QString& code, const QString& name)
{
    hapticLightImpact();
    QPointer<QWidget> page(context);
    // A failed load arrives as an empty list (the client has shown its error): the create offer.
    // The answer never comes once the page has gone.
    StrategyService().fetchStrategies(context, [page, code, name](QList<StrategyRecord> strategies) {
        if (!page)
            return;
        if (strategies.isEmpty())
            offerNewStrategy(page, code, name);
        else if (strategies.size() == 1)
            openStrategyBacktestForStock(strategies.first(), code, name);
        else
            showApplyStrategySheet(page, code, name, strategies);
    });
}

} // namespace tavo
