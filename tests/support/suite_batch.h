#pragma once
// Several test suites linked into one program (scripts/suite_batch.py): the program is called
// through a hard link named after a suite and runs that suite alone, so each suite keeps its
// own process, name and command line.
#include <cstddef>

namespace tavo::test {

struct BatchedSuite {
    const char* name;
    int (*run)(int argc, char** argv);
};

// Runs the suite named by argv[0]'s file name; lists the suites and returns 2 when none matches.
int runBatchedSuite(const BatchedSuite* suites, std::size_t count, int argc, char** argv);

template <std::size_t N>
int runBatchedSuite(const BatchedSuite (&suites)[N], int argc, char** argv)
{
    return runBatchedSuite(suites, N, argc, argv);
}

} // namespace tavo::test
