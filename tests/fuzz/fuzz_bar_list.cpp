// The K-line bar list of app/day/his: bars and candles, all or nothing.
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "stocks/kline_bar.h"

#include <cstdlib>

using namespace tavo;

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
    if (const auto result = parseKlineBars(*doc, options, &error)) {
        if (std::size_t(result->bars.size()) != std::size_t(result->candles.size()))
            std::abort();
    }
    return 0;
}
