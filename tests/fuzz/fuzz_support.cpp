#include "fuzz_support.h"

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
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    Log::setSink([](Log::Level, const QString&, const QString&) {});
}

void checkShownName(const QString& name)
{
    int depth = 0;
    for (const QChar c : shownName(name)) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            std::abort();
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
