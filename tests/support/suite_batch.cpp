/*
 * Picks a suite by the file name the program was called with and hands it the unchanged command
 * line.
 */
#include "suite_batch.h"

#include <cstdio>
#include <cstring>

namespace tavo::test {

int runBatchedSuite(const BatchedSuite* suites, std::size_t count, int argc, char** argv)
{
    // A path such as "/build/tests/foo" becomes "foo"; without a slash the whole string is
    // compared, and a missing argv[0] counts as "".
    const char* program = argc > 0 && argv[0] ? argv[0] : "";
    const char* slash = std::strrchr(program, '/');
    const char* name = slash ? slash + 1 : program;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(suites[i].name, name) == 0)
            return suites[i].run(argc, argv);
    }
    std::fprintf(stderr, "%s holds these test suites; run one through its own name (a hard link):\n", name);
    for (std::size_t i = 0; i < count; ++i)
        std::fprintf(stderr, "  %s\n", suites[i].name);
    return 2;
}

} // namespace tavo::test
