#pragma once
// One candlestick bar of app/day/his as the server sends it, with its indicator block ("ti"), and
// the strict parser that turns an answer's list into bars and chart candles in one pass.
#include "base/json_fwd.h"
#include "base/json_parsed_value.h"
#include "charts/candle_data.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavo {

struct BarIndicators {
    double change = 0;         // inc: change of the bar, percent
    double volumePercent = 0;  // vi
    double dif = 0;
    double dea = 0;
    double macd = 0;           // mcd
    double rsi = 0;            // r1
    double k = 0;
    double d = 0;
    double j = 0;
    double zl = 0;
    double zxLong = 0;         // zxl
    double zxShort = 0;        // zxs
    double zxShortPercent = 0; // zsp
    double zxLongPercent = 0;  // zlp
    double zxShortAux = 0;     // zsa
    double zxLongAux = 0;      // zla
    int zxShortHit = 0;        // zsh
    int zxLongHit = 0;         // zlh
    int doubleVolumeCount = 0; // dvc, or the set bits 0..29 of dvh when that is non-zero
    int yd = 0;                // yds
    double ydRatio = 0;        // yvr
    int singleNeedle = 0;      // dzh; 1 is a hit
    int tagMask = 0;           // tag, plus the washout bit
    int jsd = 0;
    int volumeLevel = 0;       // vl
    double jl = 0;
    double brick = 0;          // zxt
    int brickTurn = 0;         // zxh
    double zth = 0;
    double amvPercent = 0;     // amvp
    double amvPercent2 = 0;    // amvp2
    int amvHit = 0;            // amvh
    int fvd = 0;
    double ma5 = 0, ma10 = 0, ma20 = 0, ma30 = 0, ma60 = 0, ma90 = 0, ma120 = 0, ma250 = 0;

    bool operator==(const BarIndicators&) const = default;
};

struct KlineBar {
    QString code;  // c
    QString name;  // n
    QString date;  // d, "yyyy-MM-dd"
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0; // cl
    std::int64_t volume = 0; // v, a fraction dropped
    BarIndicators indicators; // ti
    std::optional<std::int64_t> timestamp; // ts, ms since the epoch
    double turnover = 0;  // tun (turnover rate, percent)
    double marketCap = 0; // mc, else mcap

    // The candle time: ts when present and not 0, else the date at local midnight, else 0.
    std::int64_t time() const;

    bool operator==(const KlineBar&) const = default;
};

struct KlineParseResult {
    QList<KlineBar> bars;
    CandleVector candles; // same length and order
};

// What a failed parse reports; `message` is the text shown after "K线解析异常: ".
struct KlineParseError {
    QString message;
};

struct KlineParseOptions {
    // The washout tag (4096) on bars whose dzh is 1; callers read the "washout_from_dzh" flag
    // on the UI thread and hand it in, so parsing can run in a worker.
    bool washoutFromDzh = true;
};

// The flag in force now (UI thread).
KlineParseOptions currentKlineParseOptions();

// A value of the wrong type anywhere fails the call with the error set; nothing partial is returned.
std::optional<BarIndicators> parseBarIndicators(const Json& map, const KlineParseOptions& options,
                                                KlineParseError* error = nullptr);
std::optional<KlineBar> parseKlineBar(const Json& map, const KlineParseOptions& options,
                                      KlineParseError* error = nullptr);
std::optional<KlineParseResult> parseKlineBars(const Json& list, const KlineParseOptions& options,
                                               KlineParseError* error = nullptr);
// The same, read straight from the parsed answer when it has the fast form: the same bars, the
// same refusals and messages.
std::optional<KlineParseResult> parseKlineBars(const json::ParsedValue& list, const KlineParseOptions& options,
                                               KlineParseError* error = nullptr);

CandleData candleFromBar(const KlineBar& bar);
// The same at a time already known (ms since the epoch).
CandleData candleFromBar(const KlineBar& bar, std::int64_t time);

// Local midnight of a "yyyy-MM-dd" text (a longer ISO date-time text: that moment), in ms since
// the epoch; nothing when it does not parse.
std::optional<std::int64_t> barDateMs(const QString& date);

} // namespace tavo
