// The tag guides list and the colour texts in it.
#include "base/json_reader.h"
#include "config/tag_guides.h"
#include "fuzz_support.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw = fuzz::bytes(data, size);
    (void)parseTagColor(QString::fromUtf8(raw));
    if (const auto doc = json::parse(raw)) {
        (void)parseTagGuideList(*doc);
        if (doc->is_object())
            (void)TagGuide::fromJson(*doc);
    }
    return 0;
}
