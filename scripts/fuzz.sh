#!/usr/bin/env bash
# Builds the fuzz targets with clang (a build folder of their own) and runs each one for a few
# seconds, starting from its fixed corpus in tests/fuzz/corpus/<name>/. A crash, a sanitizer
# report or a leak fails the run; the input that caused it is kept in <build>/fuzz-artifacts/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

build_dir="${TAVO_FUZZ_BUILD_DIR:-${TAVO_BUILD_DIR:-$here/build}-fuzz}"
seconds="${TAVO_FUZZ_SECONDS:-4}"

source scripts/phase.sh

fuzz_build() {
  # The configure log stays inside the build folder (ignored), shown only when cmake fails. The
  # libraries compile in unity batches of up to 16 of one folder's files (see cmake/unity.cmake).
  # No precompiled headers: CMake hands clang their absolute paths behind -Xclang, which the
  # compiler cache cannot make relative, so a clone in another folder would miss every object.
  # Batches twice the normal build's size win back most of what the headers saved.
  mkdir -p "$build_dir"
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVO_FUZZ=ON -DTAVO_BUILD_TESTS=OFF -DTAVO_BUILD_BENCH=OFF -DTAVO_UNITY_BATCH="${TAVO_FUZZ_UNITY_BATCH:-16}" \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; return 1; }
  cmake --build "$build_dir" --parallel "${TAVO_JOBS:-$(nproc)}" --target fuzz_targets
}
phase fuzz-build fuzz_build
mkdir -p "$build_dir/fuzz-artifacts"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TZ=Asia/Shanghai
# UBSan findings count as failures too.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# One target from its corpus; its exit status goes to <work>/<name>.rc.
fuzz_one() {
  local name="$1" corpus="$2" rc=0
  mkdir -p "$work/$name" "$work/$name.cwd"
  # New inputs go to the work folder; the checked-in corpus stays as it is. Fixed seed: the
  # same run every time.
  (cd "$work/$name.cwd" && "$build_dir/bin/fuzz_$name" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 \
      -artifact_prefix="$build_dir/fuzz-artifacts/$name-" \
      -max_len=65536 -print_final_stats=0 "$work/$name" "$here/$corpus" > "$work/$name.log" 2>&1) || rc=$?
  echo "$rc" > "$work/$name.rc"
}

# The targets run side by side, one per core; the report follows in name order. Set -e does not
# reach into a function run by `phase`: every failure is counted by hand.
fuzz_run() {
  local failed=0 name running=0 jobs
  jobs="${TAVO_JOBS:-$(nproc)}"
  for corpus in tests/fuzz/corpus/*/; do
    fuzz_one "$(basename "$corpus")" "$corpus" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  for corpus in tests/fuzz/corpus/*/; do
    name="$(basename "$corpus")"
    if [ "$(cat "$work/$name.rc" 2>/dev/null)" != "0" ]; then
      echo "fuzz_$name FAILED:"; tail -n 60 "$work/$name.log"
      failed=1
    else
      echo "fuzz_$name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -1)"
    fi
  done
  return $failed
}
phase fuzz-run fuzz_run
