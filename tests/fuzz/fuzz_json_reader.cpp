// The one JSON reader: parse anything, then every getter on every key, then dump and re-parse.
#include "base/json_reader.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace tavo;

namespace {
// The results are dropped: what is tried is that each getter comes back from values of the wrong
// type as well as the right one.
void readAll(const Json& value, int depth)
{
    json::asString(value);
    json::asInteger(value);
    json::asNumber(value);
    json::asBool(value);
    json::asNumberOrNumericText(value);
    json::asIntegerOrNumericText(value);
    json::asText(value);
    json::asAnyText(value);
    // The check stands after the scalar getters, so a value at depth 9 is still read itself but
    // its children are not; this bounds the recursion at ten levels, 0 to 9, however deep the
    // input nests.
    if (depth > 8)
        return;
    if (value.is_object()) {
        const JsonReader r(value);
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string& k = it.key();
            r.string(k), r.integer(k), r.number(k), r.boolean(k), r.text(k), r.anyText(k);
            r.numberOrNumericText(k), r.integerOrNumericText(k), r.object(k), r.array(k);
            readAll(it.value(), depth + 1);
        }
    } else if (value.is_array()) {
        for (const Json& e : value)
            readAll(e, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const auto value = json::parse(fuzz::bytes(data, size), &error);
    if (!value)
        return 0;
    readAll(*value, 0);
    // What the reader writes it reads back the same.
    const QByteArray written = json::dumpBytes(*value);
    const auto again = json::parse(written);
    // Dump is compared with dump, not with the input, whose spacing may differ.
    if (!again || json::dumpBytes(*again) != written)
        std::abort();
    return 0;
}
