#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
# ccache: paths inside the checkout count relative, so a fresh clone elsewhere reuses the objects.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
# Lets ccache cache the compilations that use the precompiled headers (most of them).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# rcc writes each resource file's modification time into its source; a fresh clone's files are all
# new, so without a fixed time every resource object would miss the cache.
SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 0)"
export SOURCE_DATE_EPOCH

# Per-phase times for scripts/build-times.sh (only when TAVO_PHASE_LOG is set).
source scripts/phase.sh

phase install bash scripts/install-deps.sh
# The suites and the fuzz pass run under a throw-away home (below); the fuzz build, which comes
# after the suites, must still find the user's compiler cache and its settings.
if command -v ccache > /dev/null; then
  CCACHE_DIR="$(ccache -k cache_dir)"
  export CCACHE_DIR
  config="$(ccache -sv 2> /dev/null | sed -n 's/^Config file: *//p')"
  if [ -n "$config" ]; then export CCACHE_CONFIGPATH="$config"; fi
fi

build_dir="${TAVO_BUILD_DIR:-$here/build}"
build_type="${TAVO_BUILD_TYPE:-RelWithDebInfo}"
# Every library (logic, screens, platform, host, development server, test support) compiles in
# unity batches of up to 8 files of one folder (the fuzz build: 16): a batch costs about a quarter
# of its files compiled one by one (cmake/unity.cmake). An empty list names every library.
unity=(-DTAVO_UNITY_BATCH="${TAVO_UNITY_BATCH:-8}" -DTAVO_UNITY_TARGETS=)
# Up to 8 suites of one folder share one program (tests/CMakeLists.txt); each still runs alone.
suites=(-DTAVO_SUITE_BATCH="${TAVO_SUITE_BATCH:-8}")
# Line tables are all a failing suite's backtrace needs (files and lines); full debug information
# costs a sixth of every library's compile time.
flags=()
if [ "$build_type" = RelWithDebInfo ]; then flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"); fi
# The benchmarks are built only to prove they compile (bench/CMakeLists.txt). The libraries'
# objects also carry GCC's intermediate code for the ODR link below (-DTAVO_ODR_LINK=ON).
phase configure cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "${unity[@]}" "${suites[@]}" "${flags[@]}" \
  -DTAVO_BENCH_COMPILE_ONLY=ON -DTAVO_ODR_LINK=ON ${TAVO_CMAKE_ARGS:-}
phase build cmake --build "$build_dir" --parallel "$(nproc)"

# The libraries' objects linked once more with link-time optimisation, where GCC refuses two
# different types of one name (a normal link merges them silently and the program crashes later).
# Batches still meet the check: two types of one name in one batch do not compile, and the link
# compares the batches with each other and with the screens.
phase odr-build cmake --build "$build_dir" --parallel "$(nproc)" --target odr_check

# Tests never touch the real user's files: a throw-away home and XDG folders.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai

cd "$build_dir"
# A suite that fails is run once more: on a loaded machine a timing-bound case can miss once; a
# real fault fails both runs (and the first failure stays in the output). Two suites more than
# cores: many spend much of their time waiting (timers, servers, child processes), and on two
# cores four at a time finish the suites in three quarters of the time.
phase suites ctest --output-on-failure --parallel "$(( $(nproc) + 2 ))" --timeout 600 --repeat until-pass:2

# A short run of every fuzz target from its fixed corpus (seconds per target).
cd "$here"
bash scripts/fuzz.sh
