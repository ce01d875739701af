#pragma once
// One candle of the chart model, built from a K-line bar and its indicator block.
#include <QString>
#include <cstdint>

namespace tavo {

struct CandleData {
    std::int64_t time = 0; // ms since the epoch
    double open = 0, high = 0, low = 0, close = 0;
    double volume = 0;
    double zxs = 0, zxl = 0;
    double turnover = 0;
    double inc = 0;
    double j = 0;
    double r1 = 0;
    double zl = 0;
    double vi = 0;
    int dzh = 0;
    double dif = 0, dea = 0, mcd = 0;
    int tag = 0;
    double zxt = 0;
    int zxh = 0;
    double zth = 0;
    double zsa = 0, zla = 0;
    int zsh = 0, zlh = 0;
    int amvh = 0;
    int fvd = 0;
    double m5 = 0, m10 = 0, m20 = 0, m30 = 0, m60 = 0, m90 = 0, m120 = 0, m250 = 0;
    QString date;

    bool operator==(const CandleData&) const = default;
};

} // namespace tavo
