#!/usr/bin/env bash
# Measures the test command (.ci/run) from a fresh clone and prints, per phase, the wall time, the
# CPU time (user + system of every process the phase ran) and the mean one-minute load average of
# the machine during the phase. The machine may be shared, so wall times are noisy; CPU time is
# the figure to compare between changes.
#
#   scripts/build-times.sh [options] [repository]      (default: this checkout's committed HEAD)
#     --cpus LIST    pin the run to these CPUs (taskset -c LIST), e.g. --cpus 0,1 for two cores
#     --cache        keep the compiler cache on (default: CCACHE_DISABLE=1, a cold build)
#     --touch FILE   after the first run, touch FILE (relative to the clone) and run again:
#                    the cost of an incremental rebuild; may be given more than once
#     --again        after the first run, clone once more into another folder and run there
#                    (with --cache: what a second clone still compiles)
#     --dir DIR      clone into DIR (must not exist) instead of a new folder under /tmp
#     --keep         keep the clone and its build folders afterwards
#     --log FILE     also write the raw phase lines to FILE
#   After the table, the first run's build steps summed by kind per build folder (from ninja's
#   log: each step's own wall time, which is its CPU time while the jobs do not outnumber the cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

cpus="" cache=0 again=0 dir="" keep=0 raw_log="" repo="$here"
touches=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --cache) cache=1; shift ;;
    --touch) touches+=("$2"); shift 2 ;;
    --again) again=1; shift ;;
    --dir) dir="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    --log) raw_log="$2"; shift 2 ;;
    -h|--help) sed -n '2,18p' "${BASH_SOURCE[0]}"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) repo="$1"; shift ;;
  esac
done

source "$here/scripts/phase.sh"

parent=""
if [ -z "$dir" ]; then
  parent="$(mktemp -d /tmp/tavo-times.XXXXXX)"
  dir="$parent/clone"
fi
work="$(mktemp -d)"
sampler=""
cleanup() {
  [ -n "$sampler" ] && kill "$sampler" 2>/dev/null || true
  rm -rf "$work"
  if [ "$keep" -eq 0 ]; then
    rm -rf "$dir" "$dir-again"
    [ -n "$parent" ] && rm -rf "$parent"
  fi
  return 0
}
trap cleanup EXIT

# One load sample every 5 seconds for the whole measurement.
( while :; do echo "$(date +%s) $(cut -d' ' -f1 /proc/loadavg)"; sleep 5; done ) > "$work/load" &
sampler=$!

if [ "$cache" -eq 0 ]; then
  export CCACHE_DISABLE=1
else
  unset CCACHE_DISABLE
fi
runner=()
if [ -n "$cpus" ]; then
  runner=(taskset -c "$cpus")
fi

# Runs .ci/run in the clone $1, its phase lines prefixed with the label $2.
measure_run() {
  local clone="$1" label="$2" log="$work/$2.log"
  : > "$log"
  echo "== $label: ${runner[*]:-} bash .ci/run in $clone" >&2
  local rc=0
  export TAVO_PHASE_LOG="$log"
  phase total "${runner[@]}" bash "$clone/.ci/run" > "$work/$label.out" 2>&1 || rc=$?
  unset TAVO_PHASE_LOG
  sed "s/^/$label /" "$log" >> "$work/all.log"
  if [ "$rc" -ne 0 ]; then
    tail -n 80 "$work/$label.out" >&2
    echo "== $label FAILED (exit $rc); full output: $work/$label.out" >&2
    keep=1
  fi
  return 0
}

git clone -q "$repo" "$dir"
echo "== clone of $(git -C "$dir" rev-parse --short HEAD) ($(git -C "$dir" log -1 --format=%s | cut -c1-60))" >&2
: > "$work/all.log"
measure_run "$dir" cold
# Build steps of the first run by kind; one line per step (ninja logs each output of a step).
for b in "$dir"/build "$dir"/build-fuzz; do
  [ -f "$b/.ninja_log" ] || continue
  awk -v folder="$(basename "$b")" 'NR > 1 && !seen[$1 " " $2 " " $5]++ {
    o = $4; k = "other"
    if (o ~ /cmake_pch\.hxx\.gch$/) k = "precompiled headers"
    else if (o ~ /_autogen\/(timestamp|mocs_compilation\.cpp)$/) k = "moc"
    else if (o ~ /AppCore\.dir\/.*\.o$/) k = "logic library objects"
    else if (o ~ /AppGui\.dir\/.*\.o$/) k = "screens library objects"
    else if (o ~ /tests\/CMakeFiles\/(tst|suites)_[^\/]*\.dir\/.*\.o$/) k = "suite objects"
    else if (o ~ /bin\/(tst|suites)_[^\/]*$/) k = "suite links"
    else if (o ~ /tests\/suite_(moc\/.*\.moc|batches\/.*\.cpp)$/) k = "moc"
    else if (o ~ /bench\/CMakeFiles\/.*\.o$/) k = "benchmark objects"
    else if (o ~ /bin\/(bench_|plain_window)/) k = "benchmark links"
    else if (o ~ /\.o$/) k = "other objects"
    else if (o ~ /^odr_check\//) k = "ODR check links"
    else if (o ~ /\.(so|a)$/) k = "library links"
    else if (o ~ /bin\//) k = "other links"
    t[k] += ($2 - $1) / 1000; n[k]++
  } END { for (k in t) printf "%s %s|%d|%.2f\n", folder, k, n[k], t[k] / 60 }' "$b/.ninja_log" >> "$work/steps"
done
for f in "${touches[@]}"; do
  touch "$dir/$f"
  measure_run "$dir" "touch:$(basename "$f")"
done
if [ "$again" -eq 1 ]; then
  git clone -q "$repo" "$dir-again"
  measure_run "$dir-again" second-clone
fi
kill "$sampler" 2>/dev/null || true
wait "$sampler" 2>/dev/null || true
sampler=""

[ -n "$raw_log" ] && cp "$work/all.log" "$raw_log"

echo
echo "cpus: ${cpus:-all ($(nproc))}, compiler cache: $([ "$cache" -eq 1 ] && echo on || echo off), machine: $(nproc) cores"
awk -v loadfile="$work/load" '
  BEGIN {
    while ((getline line < loadfile) > 0) { split(line, f, " "); n++; lt[n] = f[1]; lv[n] = f[2] }
    printf "| %-13s | %-10s | %8s | %9s | %9s |\n", "run", "phase", "wall", "CPU min", "mean load"
    printf "|%s|%s|%s|%s|%s|\n", "---------------", "------------", "----------", "-----------", "-----------"
  }
  {
    label = $1; name = $2; s = $3; e = $4; cpu = ($5 + $6) / 60; rc = $7
    sum = 0; cnt = 0; near = 0; best = 1e18
    for (i = 1; i <= n; i++) {
      if (lt[i] >= s && lt[i] <= e) { sum += lv[i]; cnt++ }
      d = lt[i] - (s + e) / 2; if (d < 0) d = -d
      if (d < best) { best = d; near = lv[i] }
    }
    load = cnt ? sum / cnt : near
    wall = e - s
    w = (wall >= 60) ? sprintf("%dm%02ds", int(wall / 60), int(wall % 60)) : sprintf("%.1fs", wall)
    printf "| %-13s | %-10s | %8s | %9.2f | %9.1f |%s\n", label, name, w, cpu, load, rc ? " FAILED" : ""
  }' "$work/all.log"
if [ -s "$work/steps" ]; then
  echo
  echo "build steps of the first run (minutes summed over the steps):"
  printf "| %-36s | %6s | %8s |\n" "folder, kind" "steps" "minutes"
  printf "|%s|%s|%s|\n" "--------------------------------------" "--------" "----------"
  sort "$work/steps" | awk -F'|' '{ printf "| %-36s | %6d | %8.2f |\n", $1, $2, $3 }'
fi
