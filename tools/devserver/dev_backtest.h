#pragma once
// strategy/test: a strategy's own rules run on the generated day bars, per stock, at each
// trading day's close, from the stock's share of the capital; deterministic like the bars.
#include "tools/devserver/dev_rules.h"

#include <QDate>
#include <QStringList>

namespace tavo::dev {

struct DevBacktestSetup {
    qint64 sid = 0;
    QStringList codes;
    QDate start;
    QDate end;
    double initialCapital = 0; // per stock
    double buyFee = 0;         // rates: 0.0003 is 0.03 %
    double sellFee = 0;
    double buyPercent = 100;   // position and exit ratios, percent
    double sellPercent = 100;
    double tpPercent = 100;
    double slPercent = 100;
    bool t0 = false;           // a buy may be sold on its own day
    DevRule buy;
    DevRule sell;
    DevRule takeProfit;
    DevRule stopLoss;
};

// One result row per code that has bars between start and end, in the order of the codes.
nlohmann::ordered_json devBacktestRows(const DevBacktestSetup& setup, const QDate& today);

} // namespace tavo::dev
