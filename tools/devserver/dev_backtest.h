#pragma once
// strategy/test: a strategy's own rules run on the generated day bars, per stock, at each
// trading day's close, from the stock's share of the capital; deterministic like the bars.
#include "tools/devserver/dev_rules.h"

#include <QDate>
#include <QStringList>

namespace tavo::dev {

struct DevBacktestSetup {
    // A larger capital per stock is refused: its sums and share counts stay exact in a double.
    static constexpr double kMaxInitialCapital = 1e10;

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

// The rows as JSON text: one per code that has bars between start and end, in the order of the
// codes. Every row's series cover every trading day from start to end (up to today).
// fractionalFirstCount writes the first row's transactionCount with a fraction (3.0).
std::string devBacktestRows(const DevBacktestSetup& setup, const QDate& today, bool fractionalFirstCount = false);

// The daily price limit of a security as a share of the previous close, in percent: 20 for
// 300/301/688/689 codes, 30 for the Beijing exchange, 5 for other ST names, else 10; 0 for an
// index, which has none.
int devLimitPercent(const QString& code, const QString& name, DevSecurityKind kind);
// Whether a close is at or beyond the upper (up) or lower limit set by the previous close:
// previous close × (1 ± percent), rounded half up to the tick (the fen; the li with 3 decimals).
bool devClosesAtLimit(double prevClose, double close, int percent, int decimals, bool up);

// The trading days of a run (oldest first) with what every row shares.
struct DevBacktestDays {
    QList<QDate> days;
    std::vector<int> months;       // year * 100 + month of each day
    std::vector<double> benchmark; // the benchmark's value on each day, from the capital
    std::string benchmarkText;     // the same as JSON text, written once for every row
};
DevBacktestDays devBacktestDays(QList<QDate> days, std::vector<double> benchmark);

// One stock's run on its bars over those days, appended to `out` as a JSON object; false, and
// nothing appended, when it has no bar between start and end.
bool devBacktestRow(const DevBacktestSetup& setup, const DevRuleData& data, const DevBacktestDays& days, std::string& out,
                    bool fractionalCount = false);

} // namespace tavo::dev
