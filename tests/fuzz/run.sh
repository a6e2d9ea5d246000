#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, all in parallel.
#
#   bash tests/fuzz/run.sh [BUILD_DIR]          (default: build/fuzz)
#
# Environment:
#   LATTIX_FUZZ_SECONDS  time per target (default 20)
#   LATTIX_FUZZ_TARGETS  space-separated subset of the targets (default: all built)
#   LATTIX_FUZZ_SEED     libFuzzer's seed (default 1, so that a CI run repeats)
#   LATTIX_FUZZ_JOBS     build parallelism (default: nproc)
#   CXX_FUZZ             the clang++ to use (default: clang++)
#
# Exits non-zero when any target reports a crash, a leak, a timeout, an
# out-of-memory or a sanitizer finding; the input that did it is left in
# BUILD_DIR/artifacts/<target>/ and the log's tail is printed.  Reproduce with
#   BUILD_DIR/<target> BUILD_DIR/artifacts/<target>/crash-...
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-build/fuzz}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
seconds="${LATTIX_FUZZ_SECONDS:-20}"
seed="${LATTIX_FUZZ_SEED:-1}"
jobs="${LATTIX_FUZZ_JOBS:-$(nproc)}"
cxx="${CXX_FUZZ:-clang++}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx not found (Debian packages clang and libclang-rt-dev)" >&2
  exit 1
fi

echo "== fuzz: configure and build in $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"

targets="${LATTIX_FUZZ_TARGETS:-$(cat "$build/fuzz_targets.txt")}"
if [ -z "${targets//[[:space:]]/}" ]; then
  echo "fuzz: no target was built" >&2
  exit 1
fi

# Per-target input size limits: a builder script needs room, a pair of curves
# does not.
max_len_of() {
  case "$1" in
    fuzz_path) echo 2048 ;;
    fuzz_triangles) echo 1024 ;;
    *) echo 256 ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

declare -A pids
for t in $targets; do
  work="$build/corpus/$t"
  art="$build/artifacts/$t"
  mkdir -p "$work" "$art"
  seeds="$here/corpus/$t"
  [ -d "$seeds" ] || seeds=""
  echo "== fuzz: $t for ${seconds}s"
  # The work corpus comes first: libFuzzer adds new inputs only there, the
  # committed seeds stay untouched.
  "$build/$t" -max_total_time="$seconds" -max_len="$(max_len_of "$t")" -timeout=10 \
    -rss_limit_mb=2048 -seed="$seed" -print_final_stats=1 \
    -artifact_prefix="$art/" "$work" $seeds >"$build/$t.log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in $targets; do
  if wait "${pids[$t]}"; then
    stats="$(grep -E '^stat::number_of_executed_units' "$build/$t.log" | awk '{print $2}')"
    echo "fuzz: $t passed (${stats:-?} inputs)"
  else
    rc=$?
    failed=$((failed + 1))
    echo "fuzz: $t FAILED (exit $rc); log tail:" >&2
    tail -n 40 "$build/$t.log" >&2
    ls -1 "$build/artifacts/$t" >&2 || true
  fi
done

count=$(echo $targets | wc -w)
if [ "$failed" -eq 0 ]; then
  echo "fuzz: all $count targets clean"
else
  echo "fuzz: $failed of $count targets failed" >&2
  exit 1
fi
