/*
 * Takes a snapshot of the loader's state and the page's extras for the panel, while the two
 * callbacks reach back into the live loader.
 */
#include "stocks/ui/kline_chart_inputs.h"

#include "store/user_data.h"

#include <QPointer>

namespace tavo {

KlineChartPanel::Inputs klineChartInputs(KlineLoader& loader, const KlineChartExtras& extras)
{
    KlineChartPanel::Inputs in;
    in.candles = loader.candles();
    in.klineCount = UserData::klineCount;
    in.highlightDates = extras.markedDates;
    in.markers = extras.markers;
    in.reselectCount = extras.reselectCount;
    in.chartKey = loader.chartKey();
    // The panel may outlive a call into a loader that is gone.
    QPointer<KlineLoader> guard(&loader);
    in.onCrosshair = [guard](CandlePtr candle, int index) {
        if (guard)
            guard->onChartSelection(candle, index);
    };
    in.onLoadOlder = [guard] {
        if (guard)
            guard->loadOlder();
    };
    const CandleList& candles = loader.candles();
    if (loader.targetBar() && int(candles->size()) >= kKlineFocusMinimumCandles) {
        // The bar's position is used as the index into the candles, so both lists must run in the
        // same order. A bar that is not found or lies past the end leaves no focus candle.
        const qsizetype i = loader.bars().indexOf(*loader.targetBar());
        if (i >= 0 && std::size_t(i) < candles->size())
            in.focusCandle = (*candles)[std::size_t(i)];
    }
    return in;
}

} // namespace tavo
