// The data of a screening answer (built-in screenings and strategy/scan): every hit or none, and
// what is read writes back to the same result.
#include "base/json_reader.h"
#include "fuzz_support.h"
#include "screening/screening_result.h"

#include <cstdlib>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto doc = json::parse(fuzz::bytes(data, size));
    if (!doc)
        return 0;
    QString error;
    const std::optional<ScreeningResult> result = ScreeningResult::fromJson(*doc, &error);
    if (result) {
        const auto list = doc->find("list");
        if (list != doc->end() && list->is_array() && std::size_t(result->list.size()) != list->size())
            std::abort();
        const std::optional<ScreeningResult> again = ScreeningResult::fromJson(result->toJson());
        if (!again || !(*again == *result))
            std::abort();
        for (const ScreeningHit& hit : result->list)
            for (const char* period : {"101", "102", "103"})
                (void)periodTagMask(hit, QString::fromLatin1(period));
    } else if (error.isEmpty()) {
        std::abort(); // a refusal says why
    }
    if (doc->is_object())
        (void)ScreeningHit::fromJson(*doc);
    return 0;
}
