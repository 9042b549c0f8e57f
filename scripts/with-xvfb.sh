#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb of its own, then stops it.
set -uo pipefail
for n in $(seq 90 190); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 $pid 2>/dev/null; then
    DISPLAY=":$n" "$@"
    rc=$?
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    exit $rc
  fi
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
done
echo "with-xvfb: no free display" >&2
exit 1
