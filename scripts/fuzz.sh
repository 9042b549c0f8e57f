#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_*.cpp, through CMake's UNDAREL_FUZZ) with
# clang's libFuzzer, AddressSanitizer and UBSan, in a build directory of their
# own, and runs every target on its committed seed corpus (fuzz/corpus/<target>/)
# with a fixed seed:
#   scripts/fuzz.sh            the short run of the test suite: RUNS inputs each
#                              (UNDAREL_FUZZ_RUNS, default 6000; at most 20 s)
#   scripts/fuzz.sh SECONDS    the long run: SECONDS of fuzzing per target
# New inputs go to the build directory, never into the committed corpus; a
# finding leaves its input in <build>/artifacts/ and fails the script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${UNDAREL_FUZZ_BUILD:-${UNDAREL_BUILD:-$here/build}/fuzz}
seconds=${1:-}
runs=${UNDAREL_FUZZ_RUNS:-6000}
jobs=$(nproc)
mkdir -p "$out/corpus" "$out/artifacts" "$out/logs"

# CMake builds the targets (fuzz/CMakeLists.txt lists them): clang, libFuzzer,
# ASan and UBSan over the core and the fakes.
clang=$(command -v clang++-14 || command -v clang++)
cmake -S "$here" -B "$out/build" -DUNDAREL_FUZZ=ON -DUNDAREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_C_COMPILER="${clang/clang++/clang}" >"$out/logs/cmake.log" 2>&1 ||
  { tail -n 30 "$out/logs/cmake.log"; exit 1; }
cmake --build "$out/build" -j"$jobs" >"$out/logs/build.log" 2>&1 || { tail -n 60 "$out/logs/build.log"; exit 1; }
targets=()
for f in "$here"/fuzz/fuzz_*.cpp; do
  [[ $(basename "$f") == fuzz_support.cpp ]] || targets+=("$(basename "$f" .cpp)")
done
ln -sf "${targets[@]/#/$out/build/fuzz/}" "$out/"

# All targets side by side; each writes its log, the summary reads them.
run_one() {
  local t=$1 limit
  # The short run starts from the committed corpus alone, so that it runs the
  # same inputs every time; long runs keep what earlier ones found.
  if [[ -n $seconds ]]; then
    limit="-max_total_time=$seconds"
  else
    limit="-runs=$runs -max_total_time=20"
    rm -rf "$out/corpus/$t"
  fi
  mkdir -p "$out/corpus/$t" "$here/fuzz/corpus/$t"
  "$out/$t" "$out/corpus/$t" "$here/fuzz/corpus/$t" -seed=1 $limit -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" \
    >"$out/logs/$t.log" 2>&1
}
export -f run_one
export out here seconds runs
status=0
printf '%s\n' "${targets[@]}" | xargs -P"$jobs" -I{} bash -c 'run_one {}' || status=1
for t in "${targets[@]}"; do
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log" | tail -1)
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |runtime error|deadly signal|ALARM|out-of-memory' "$out/logs/$t.log"; then
    echo "$t: FINDING after ${n:-?} inputs (log: $out/logs/$t.log)"
    grep -m5 -E 'ERROR|runtime error|SUMMARY|changed|guard|wrong|Test unit written' "$out/logs/$t.log" | sed 's/^/  /'
    status=1
  else
    echo "$t: ${n:-?} inputs, no finding"
  fi
done
exit $status
