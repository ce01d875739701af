/*
 * Prepares the process through LLVMFuzzerInitialize, which libFuzzer calls once before the first
 * input, and holds the JSON splitting and the name check that the targets share.
 */
#include "fuzz_support.h"

#include "base/json_reader.h"
#include "platform/logger.h"
#include "text/shown_name.h"

#include <QCoreApplication>
#include <cstdlib>

namespace tavo::fuzz {

void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, so both are static, and the object is
    // never deleted.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    Log::setSink([](Log::Level, const QString&, const QString&) {});
}

QList<Json> jsonElements(const std::uint8_t* data, std::size_t size)
{
    const auto doc = json::parse(bytes(data, size));
    if (!doc)
        return {};
    if (doc->is_array())
        return QList<Json>(doc->begin(), doc->end());
    return {*doc};
}

void checkShownName(const QString& name)
{
    int depth = 0;
    for (const QChar c : shownName(name)) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            std::abort();
        // A close before its open, as U+2069 then U+2066, takes depth to -1 and aborts although
        // the counts match.
        if (u >= 0x2066 && u <= 0x2068)
            ++depth;
        else if (u == 0x2069 && --depth < 0)
            std::abort();
    }
    if (depth != 0)
        std::abort();
}

} // namespace tavo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavo::fuzz::setUp();
    return 0;
}
