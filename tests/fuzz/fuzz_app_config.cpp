// The server's configuration document, applied as a whole or not at all.
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "fuzz_support.h"

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto doc = json::parse(fuzz::bytes(data, size));
    if (!doc)
        return 0;
    AppConfigStore& store = AppConfigStore::instance();
    QString error;
    if (store.parse(*doc, &error)) {
        (void)store.quotePollSeconds();
        (void)store.holidays();
        (void)store.featureFlags();
    }
    store.resetForTests();
    return 0;
}
