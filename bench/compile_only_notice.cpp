// Linked into the benchmarks of a compile-only build (TAVO_BENCH_COMPILE_ONLY): their own code
// is unoptimised there, so the floors they measure are too.
#include <cstdio>

namespace {
[[maybe_unused]] const bool kNoticeShown = [] {
    std::fputs("This benchmark was built only to check that it compiles (TAVO_BENCH_COMPILE_ONLY): its figures "
               "are not comparable. Build it in a folder of its own for measuring (bench/README.md).\n",
        stderr);
    return true;
}();
} // namespace
