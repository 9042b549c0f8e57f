#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/fuzz_*.cpp) with clang's libFuzzer, AddressSanitizer
# and UBSan from the platform-free sources, in a build directory of their own,
# and runs every target on its committed seed corpus (fuzz/corpus/<target>/)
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
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts" "$out/logs"

# The platform-free module sources, the test canvas and fake platform, and
# the fuzzers' own helpers; every *_win32.cpp stays out.
sources=()
for m in shell canvas vector media toy; do
  for f in "$here/$m"/*.cpp; do
    [[ -e $f && $f != *_win32.cpp ]] && sources+=("$f")
  done
done
sources+=("$here/tests/support/fake_platform.cpp" "$here/tests/support/test_canvas.cpp")
for f in "$here"/fuzz/*.cpp; do
  [[ $(basename "$f") == fuzz_*.cpp && $(basename "$f") != fuzz_support.cpp ]] || sources+=("$f")
done
targets=()
for f in "$here"/fuzz/fuzz_*.cpp; do
  [[ $(basename "$f") == fuzz_support.cpp ]] || targets+=("$(basename "$f" .cpp)")
done

# A makefile, so that a second run rebuilds only what changed.
clang=$(command -v clang++-14 || command -v clang++)
cxx="$clang -std=c++17 -O1 -g -msse2 -I$here -fno-omit-frame-pointer \
  -fsanitize=address,undefined -fno-sanitize-recover=all"
{
  echo "objs :="
  for f in "${sources[@]}"; do
    o="$out/obj/$(echo "${f#$here/}" | tr / _).o"
    echo "objs += $o"
    echo "$o: $f"
    printf '\t%s -fsanitize=fuzzer-no-link -MMD -c %s -o %s\n' "$cxx" "$f" "$o"
  done
  echo "$out/libundarel_fuzz.a: \$(objs)"
  printf '\trm -f $@ && ar rcs $@ $^\n'
  for t in "${targets[@]}"; do
    echo "all: $out/$t"
    echo "$out/$t: $here/fuzz/$t.cpp $out/libundarel_fuzz.a"
    printf '\t%s -fsanitize=fuzzer -MMD -MF %s.d $< %s -o $@\n' "$cxx" "$out/obj/$t" "$out/libundarel_fuzz.a"
  done
  echo "-include $out/obj/*.d"
} >"$out/Makefile"
make -s -f "$out/Makefile" -j"$jobs" all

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
