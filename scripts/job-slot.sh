#!/usr/bin/env bash
# Runs one compile or link of run-tests.sh's side-by-side builds in one of its
# job slots (UNDAREL_JOB_SLOTS=DIR:N, N lock files in DIR): at most N jobs at
# once over all the builds, whatever each Ninja's -j. CMake calls it as the
# compiler and linker launcher of the trees run-tests.sh configures; outside
# run-tests.sh (no slots set) it runs the command at once.
# UNDAREL_JOB_PRIORITY=P (0 first): a free slot goes to a job of the most
# urgent build waiting, so that the builds on the suite's longest paths end
# first; each waiting job keeps a file DIR/waiting.P.PID.
[ -n "${UNDAREL_JOB_SLOTS:-}" ] || exec "$@"
dir=${UNDAREL_JOB_SLOTS%:*}
n=${UNDAREL_JOB_SLOTS##*:}
prio=${UNDAREL_JOB_PRIORITY:-0}
mark="$dir/waiting.$prio.$$"
: >"$mark"
trap 'rm -f "$mark"' EXIT
# Whether a job of a more urgent build waits (one whose launcher still runs).
urgent_waits() {
  local f
  [ "$prio" -gt 0 ] || return 1
  for f in "$dir"/waiting.[0-$((prio - 1))].*; do
    [ -e "$f" ] && kill -0 "${f##*.}" 2>/dev/null && return 0
  done
  return 1
}
while :; do
  if ! urgent_waits; then
    for ((i = 0; i < n; i++)); do
      exec 9>>"$dir/slot$i"
      # The job inherits the descriptor, so the slot stays taken until it ends.
      if flock -n 9; then
        rm -f "$mark"
        trap - EXIT
        exec "$@"
      fi
      exec 9>&-
    done
  fi
  sleep 0.1
done
