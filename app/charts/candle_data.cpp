/*
 * Derives display values from a candle and builds a candle list from plain candles. dateText() and
 * tagBits() compute on first use and store the result for later calls, so date, time and tag
 * should be final before the first read.
 */
#include "charts/candle_data.h"

#include "config/signal_tags.h"

#include <QDateTime>

namespace tavo {

const QString& CandleData::dateText() const
{
    if (!m_dateText) {
        // A date such as 2024-03-05 15:00 is cut to 2024-03-05; any other shape falls back to
        // time, taken as epoch milliseconds and shown in local time.
        if (date.size() >= 10 && date.at(4) == QLatin1Char('-') && date.at(7) == QLatin1Char('-'))
            m_dateText = date.left(10);
        else
            m_dateText = QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return *m_dateText;
}

const QList<int>& CandleData::tagBits() const
{
    if (!m_tagBits) {
        QList<int> bits;
        for (qint64 bit : splitTagMaskBits(tag))
            bits << int(bit); // a candle's mask is an int
        m_tagBits = std::move(bits);
    }
    return *m_tagBits;
}

std::optional<double> CandleData::movingAverage(int period) const
{
    switch (period) {
    case 5: return m5;
    case 10: return m10;
    case 20: return m20;
    case 30: return m30;
    case 60: return m60;
    case 90: return m90;
    case 120: return m120;
    case 250: return m250;
    default: return std::nullopt;
    }
}

QString CandleData::debugText() const
{
    return QStringLiteral("<CandleData (%1: %2)>").arg(time).arg(close);
}

CandleList makeCandleList(std::vector<CandleData> candles)
{
    CandleVector out;
    out.reserve(candles.size());
    for (auto& c : candles)
        out.push_back(makeCandle(std::move(c)));
    return makeCandleList(std::move(out));
}

} // namespace tavo
