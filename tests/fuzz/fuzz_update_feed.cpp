// The update feed's enclosure and the version comparison.
#include "fuzz_support.h"
#include "shell/appcast_feed.h"

#include <cstdlib>

using namespace tavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString feed = fuzz::text(data, size);
    (void)AppcastFeed::enclosureBuild(feed);
    const qsizetype cut = feed.indexOf(QLatin1Char('\n'));
    const QString a = cut < 0 ? feed : feed.left(cut);
    const QString b = cut < 0 ? QString() : feed.mid(cut + 1);
    // Never newer both ways, never newer than itself.
    if ((isNewerVersion(a, b) && isNewerVersion(b, a)) || isNewerVersion(a, a))
        std::abort();
    return 0;
}
