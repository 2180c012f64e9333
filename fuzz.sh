#!/usr/bin/env bash
# Coverage-guided fuzzing with clang's libFuzzer, address and undefined-behaviour sanitizers on.
#
#   ./fuzz.sh [--seconds N] [--jobs N] [TARGET ...]     (TARGET: table_parser, save_load, ...)
#
# Builds the fuzz targets into build/fuzz with clang and runs each for N seconds (default 60).
# Each starts from the seed corpus in fuzz/*/corpus/TARGET and grows its own working corpus in
# build/fuzz/corpus/TARGET, kept between runs; an input that crashes is kept in
# build/fuzz/crashes/TARGET/. Replay one with: build/fuzz/fuzz/*/fuzz_TARGET FILE
# Exit status 0 only when no target crashed.
set -euo pipefail
cd "$(dirname "$0")"
seconds=60
jobs=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
./scripts/deps.sh
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (apt-get install clang)" >&2; exit 1; }
dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHV_LIBFUZZER=ON \
  -DHV_TESTS=OFF -DHV_BENCH=OFF >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^hv_fuzz(\([a-z_0-9]*\) .*/\1/p' fuzz/*/CMakeLists.txt | sort)
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

export HV_ASSETS="$PWD/assets" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Undefined behaviour ends the run like a crash (its input kept); fuzz/ubsan.supp lists the
# reports from libraries that are not ours.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan.supp"
status=0
for t in "${targets[@]}"; do
  binary=$(find "$dir/fuzz" -name "fuzz_$t" -type f -perm -u+x | head -1)
  seeds=$(ls -d fuzz/*/corpus/"$t" 2>/dev/null | head -1 || true)
  mkdir -p "$dir/corpus/$t" "$dir/crashes/$t"
  echo "== $t ($seconds s)"
  # The working corpus comes first: libFuzzer adds the inputs that reach new code to it.
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  if ! "$binary" -max_total_time="$seconds" "${parallel[@]}" -print_final_stats=1 \
      -artifact_prefix="$dir/crashes/$t/" "$dir/corpus/$t" ${seeds:+"$seeds"}; then
    echo "fuzz.sh: $t crashed; the input is in $dir/crashes/$t/" >&2
    status=1
  fi
done
exit $status
