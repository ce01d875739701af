#include "fuzz_support.h"

#include "platform/logger.h"

#include <QCoreApplication>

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

} // namespace tavo::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavo::fuzz::setUp();
    return 0;
}
