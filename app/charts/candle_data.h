#pragma once
// The chart's form of one bar. Candles are shared, immutable values: a list is held once and
// painters and caches compare candles and lists by identity, so a changed answer must arrive as a
// new list of new candle objects.
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tavo {

struct CandleData {
    qint64 time = 0; // ms since the epoch
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    double zxs = 0;
    double zxl = 0;
    double turnover = 0;
    double inc = 0;
    double j = 0;
    double r1 = 0;
    double zl = 0;
    double vi = 0;
    int dzh = 0;
    double dif = 0;
    double dea = 0;
    double mcd = 0;
    int tag = 0;
    double zxt = 0;
    int zxh = 0;
    double zth = 0;
    double zsa = 0;
    double zla = 0;
    int zsh = 0;
    int zlh = 0;
    int amvh = 0;
    int fvd = 0;
    double m5 = 0;
    double m10 = 0;
    double m20 = 0;
    double m30 = 0;
    double m60 = 0;
    double m90 = 0;
    double m120 = 0;
    double m250 = 0;
    QString date;

    // yyyy-MM-dd: the first ten characters of `date` when it starts like one, else `time` in local
    // time. Computed on first use and kept (candles are read on the UI thread only).
    const QString& dateText() const;
    // The set bits of `tag`, lowest first.
    const QList<int>& tagBits() const;
    // The moving average of that period; none for a period without a field.
    std::optional<double> movingAverage(int period) const;
    QString debugText() const;

private:
    mutable std::optional<QString> m_dateText;
    mutable std::optional<QList<int>> m_tagBits;
};

using CandlePtr = std::shared_ptr<const CandleData>;
using CandleVector = std::vector<CandlePtr>;
using CandleList = std::shared_ptr<const CandleVector>;

inline CandlePtr makeCandle(CandleData c) { return std::make_shared<const CandleData>(std::move(c)); }
CandleList makeCandleList(std::vector<CandleData> candles);
inline CandleList makeCandleList(CandleVector candles)
{
    return std::make_shared<const CandleVector>(std::move(candles));
}

} // namespace tavo
