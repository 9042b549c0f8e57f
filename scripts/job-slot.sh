#!/usr/bin/env bash
# Runs one compile or link of run-tests.sh's side-by-side builds in one of its
# job slots (UNDAREL_JOB_SLOTS=DIR:N, N lock files in DIR): at most N jobs at
# once over all the builds, whatever each Ninja's -j. CMake calls it as the
# compiler and linker launcher of the trees run-tests.sh configures; outside
# run-tests.sh (no slots set) it runs the command at once.
# UNDAREL_JOB_SLOT_FROM=K keeps a build out of the first K slots (those kept
# for the build on the longest path) until DIR/open exists.
[ -n "${UNDAREL_JOB_SLOTS:-}" ] || exec "$@"
dir=${UNDAREL_JOB_SLOTS%:*}
n=${UNDAREL_JOB_SLOTS##*:}
while :; do
  first=${UNDAREL_JOB_SLOT_FROM:-0}
  [ -e "$dir/open" ] && first=0
  for ((i = first; i < n; i++)); do
    exec 9>>"$dir/slot$i"
    # The job inherits the descriptor, so the slot stays taken until it ends.
    if flock -n 9; then exec "$@"; fi
    exec 9>&-
  done
  sleep 0.05
done
