# Sourced by the test scripts. `phase NAME command...` runs the command; when TAVO_PHASE_LOG names a
# file it appends one line there: name, start and end (epoch seconds), user and system CPU seconds
# of everything the command ran. scripts/build-times.sh turns that log into its table.

# User and system seconds of this shell's finished children so far (cutime and cstime of
# /proc/<pid>/stat; $$ is this shell also inside the command substitution).
_phase_children_cpu() {
  local stat
  stat="$(cat "/proc/$$/stat")"
  stat="${stat##*) }"
  awk -v l="$stat" -v hz="$(getconf CLK_TCK)" 'BEGIN {
    split(l, f, " "); printf "%.3f %.3f", f[14] / hz, f[15] / hz }'
}

phase() {
  local name="$1"; shift
  if [ -z "${TAVO_PHASE_LOG:-}" ]; then
    "$@"
    return
  fi
  local start cpu0 end cpu1 rc=0
  start="$(date +%s.%N)"
  cpu0="$(_phase_children_cpu)"
  "$@" || rc=$?
  end="$(date +%s.%N)"
  cpu1="$(_phase_children_cpu)"
  awk -v n="$name" -v s="$start" -v e="$end" -v a="$cpu0" -v b="$cpu1" -v rc="$rc" 'BEGIN {
    split(a, x, " "); split(b, y, " ")
    printf "%s %.3f %.3f %.3f %.3f %d\n", n, s, e, y[1] - x[1], y[2] - x[2], rc }' >> "$TAVO_PHASE_LOG"
  return $rc
}
