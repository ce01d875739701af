/*
 * Flips the home pin in a copy of the record and saves that copy. The record passed in stays as it
 * was, so a caller takes the new state from done.
 */
#include "strategy/model/pin_to_home.h"

#include "base/toast.h"
#include "strategy/model/strategy_service.h"
#include "text/localization.h"

namespace tavo {

void togglePinToHome(const StrategyService& service, const StrategyRecord& strategy, QObject* context,
                     std::function<void(std::optional<StrategyRecord>)> done)
{
    const bool pinned = !strategy.isPinnedToHome();
    service.saveStrategy(strategy.withPinnedToHome(pinned), context, [pinned, done](std::optional<StrategyRecord> saved) {
        if (saved)
            showSuccessToast(localizeText(pinned ? QStringLiteral("已添加到首页「自定义选股」")
                                                 : QStringLiteral("已从首页「自定义选股」移除")));
        // done is empty by default, and calling an empty std::function throws.
        if (done)
            done(std::move(saved));
    });
}

} // namespace tavo
