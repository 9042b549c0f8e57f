#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_*.cpp) with clang's libFuzzer,
# AddressSanitizer and UBSan (the fuzz preset, build/fuzz) and runs every
# target on its committed seed corpus (fuzz/corpus/<target>/) with a fixed seed:
#   scripts/fuzz.sh            the short run of the test suite (ctest --preset fuzz):
#                              UNDAREL_FUZZ_RUNS inputs each (default 6000; at most 20 s)
#   scripts/fuzz.sh SECONDS    the long run: SECONDS of fuzzing per target
#   scripts/fuzz.sh --built    the short run without building first (run-tests.sh)
# New inputs go to the build directory, never into the committed corpus; a
# finding leaves its input in build/fuzz/artifacts/ and fails the script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/fuzz
cd "$here"
seconds=""
case ${1:-} in
  --built) ;;
  "" | [0-9]*)
    seconds=${1:-}
    mkdir -p "$out"
    { cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)"; } >"$out/build.log" 2>&1 ||
      { tail -n 60 "$out/build.log"; exit 1; } ;;
  *) echo "usage: $0 [SECONDS | --built]" >&2; exit 2 ;;
esac
mkdir -p "$out/artifacts" "$out/logs"

status=0
if [[ -z $seconds ]]; then
  ctest --preset fuzz -j"$(nproc)" >"$out/logs/ctest.log" 2>&1 || status=1
else
  # The long run keeps what earlier ones found, in build/fuzz/corpus/.
  targets=$(ctest --preset fuzz -N | sed -n 's/^ *Test *#[0-9]*: //p')
  run_one() {
    mkdir -p "$out/corpus/$1"
    "$out/fuzz/$1" "$out/corpus/$1" "$here/fuzz/corpus/$1" -seed=1 -max_total_time="$seconds" -max_len=4096 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$1-" \
      >"$out/logs/$1.log" 2>&1
  }
  export -f run_one
  export out here seconds
  echo "$targets" | xargs -P"$(nproc)" -I{} bash -c 'run_one {}' || status=1
fi

# One line per target, from its log (ctest's for the short run).
for t in $(ctest --preset fuzz -N | sed -n 's/^ *Test *#[0-9]*: //p'); do
  log=$out/logs/$t.log
  text=$(cat "$log" 2>/dev/null || echo "no log: ***Failed")
  n=$(sed -n 's/^.*stat::number_of_executed_units: *//p' <<<"$text" | tail -1)
  if grep -qE '==[0-9]+==ERROR|SUMMARY: |runtime error|deadly signal|ALARM|out-of-memory|\*\*\*Failed' <<<"$text"; then
    echo "$t: FINDING after ${n:-?} inputs (log: $log)"
    grep -m5 -E 'ERROR|runtime error|SUMMARY|changed|guard|wrong|Test unit written' <<<"$text" | sed 's/^/  /'
    status=1
  else
    echo "$t: ${n:-?} inputs, no finding"
  fi
done
exit $status
