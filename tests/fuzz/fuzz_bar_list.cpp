// The K-line bar list of app/day/his: bars and candles, all or nothing; the bars read straight
// from simdjson's document are the bars the JSON value gives, with the same refusals and messages.
#include "base/json_fast_value.h"
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "stocks/kline_bar.h"

#include <cmath>
#include <cstdlib>

using namespace tavo;

namespace {

bool sameResult(const std::optional<KlineParseResult>& a, const std::optional<KlineParseResult>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->bars != b->bars || a->candles.size() != b->candles.size())
        return false;
    for (std::size_t i = 0; i < a->candles.size(); ++i) {
        const CandleData& x = *a->candles[i];
        const CandleData& y = *b->candles[i];
        if (x.time != y.time || x.tag != y.tag || x.date != y.date || std::signbit(x.open) != std::signbit(y.open))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);
    const auto doc = json::parse(raw);
    if (!doc) {
        (void)barDateMs(QString::fromUtf8(raw));
        return 0;
    }
    KlineParseOptions options;
    options.washoutFromDzh = size % 2 == 0;
    KlineParseError error;
    const auto result = parseKlineBars(*doc, options, &error);
    if (result && std::size_t(result->bars.size()) != std::size_t(result->candles.size()))
        std::abort();

    // The same text from the document, when simdjson settles it.
    QByteArray padded = raw;
    padded.reserve(raw.size() + 64);
    json::ParsedValue parsed;
    parsed.fast = json::parseFastValue(padded.constData(), std::size_t(padded.size()),
                                       std::size_t(padded.capacity() - padded.size()));
    if (!parsed.fast)
        return 0;
    KlineParseError fastError;
    const auto fast = parseKlineBars(parsed, options, &fastError);
    if (!sameResult(result, fast) || error.message != fastError.message)
        std::abort();
    return 0;
}
