#!/usr/bin/env bash
# Builds the app and every test suite with AddressSanitizer and UndefinedBehaviorSanitizer (GCC,
# a build folder of its own) and runs every suite as scripts/test.sh does: offscreen, in
# throw-away home and XDG folders. A memory error, undefined behaviour or a leak fails the suite
# it happens in. What the sanitizers report about the system's own libraries is suppressed by
# name in tests/sanitize/. Arguments go to ctest, and TAVO_SANITIZE_TARGETS limits the build:
#   TAVO_SANITIZE_TARGETS="tst_a tst_b" scripts/sanitize.sh -R 'tst_a|tst_b'
# builds and runs only those suites.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

build_dir="${TAVO_SANITIZE_BUILD_DIR:-${TAVO_BUILD_DIR:-$here/build}-sanitize}"
jobs="${TAVO_JOBS:-$(nproc)}"

mkdir -p "$build_dir"
# Line tables (-g1) are all a report's stack needs; full debug information only costs compile and
# link time here. -O2 as in the normal build, so GCC warns the same. Every library compiles in
# unity batches, as in the test command.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DTAVO_UNITY_BATCH="${TAVO_SANITIZE_UNITY_BATCH:-8}" -DTAVO_UNITY_TARGETS= \
  -DTAVO_SUITE_BATCH="${TAVO_SANITIZE_SUITE_BATCH:-8}" \
  -DTAVO_BUILD_BENCH=OFF > "$build_dir/configure.log" 2>&1 \
  || { cat "$build_dir/configure.log"; exit 1; }
# shellcheck disable=SC2086 # the targets are a list of names
cmake --build "$build_dir" --parallel "$jobs" ${TAVO_SANITIZE_TARGETS:+--target $TAVO_SANITIZE_TARGETS}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" XDG_STATE_HOME="$scratch/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai

supp="$here/tests/sanitize"
# The first report ends the program (UBSan would otherwise print and go on, and the suite pass).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:suppressions=$supp/asan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"

cd "$build_dir"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
