/*
 * Parses sentiment points, either one by one or as the first point of each market in a combined
 * answer.
 */
#include "market/overview/sentiment_point.h"

#include "base/json_reader.h"
#include "market/overview/market_json.h"

namespace tavo {

using namespace market_json;

SentimentPoint SentimentPoint::fromJson(const Json& v)
{
    requireObject(v, "SentimentPoint");
    SentimentPoint p;
    p.d = text(v, "d");
    // Nothing is stored: the struct has no field for it.
    textNotKept(v, "m");
    p.os = real(v, "os");
    p.ob = real(v, "ob");
    p.sni = real(v, "sni");
    p.ic = real(v, "ic");
    p.chg = real(v, "chg");
    p.sig = text(v, "sig");
    return p;
}

QList<std::pair<QString, SentimentPoint>> parseSentimentByMarket(const Json& data)
{
    // The loop below reads it.key(), which needs an object.
    requireObject(data, "sentiment");
    QList<std::pair<QString, SentimentPoint>> out;
    for (auto it = data.begin(); it != data.end(); ++it) {
        // front() must not be called on an empty array, so such markets are skipped along with
        // values that are no arrays.
        if (!it->is_array() || it->empty())
            continue;
        out.append({json::qs(it.key()), SentimentPoint::fromJson(it->front())});
    }
    return out;
}

} // namespace tavo
