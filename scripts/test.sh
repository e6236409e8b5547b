#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# Each phase says when it ends, in seconds from here, so a slow run shows where its time went.
SECONDS=0
phase() { echo "[test.sh] $1 after ${SECONDS} s"; }

BUILD_DIR="${BUILD_DIR:-build-test}"
# A compiler cache, where one is installed, shares objects between checkouts of the tree.
if command -v ccache > /dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}" CCACHE_NOHASHDIR=1
fi
JOBS="${JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Qt's own libraries are not instrumented; their few leaks at exit are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"

# A fresh build tree has no timings for ctest to start the longest tests first by: it gets the
# longest ones from scripts/test-costs.txt.
seed_costs() {
  local file="$1/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$file" ]; then
    mkdir -p "$(dirname "$file")"
    grep -v '^#' scripts/test-costs.txt | awk 'NF == 2 { print $1, 1, $2 }' > "$file"
  fi
}

# Every test under the sanitizers. The benchmarks are built in the optimized tree below. Its
# executables are not position-independent: the loader then has no millions of relocations of
# the instrumented code to apply at each of the thousands of test starts.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF \
  -DCMAKE_EXE_LINKER_FLAGS=-no-pie
cmake --build "$BUILD_DIR" -j "$JOBS"
phase "sanitized build"

# The optimized build users run (Release, as scripts/run.sh builds it), and the fuzz targets (clang), are built while the sanitized
# tests run: those tests mostly wait for the simulator and the clock, and are written to pass
# on a loaded machine. In the optimized tree only the benchmarks and the tests that drive the
# programs against the simulator are built; ctest lists the others as not built.
OPT_DIR="$BUILD_DIR-opt"
FUZZ_DIR="$BUILD_DIR-fuzz"
LOGS="$(mktemp -d)"
BACKGROUND=()
# A background build is a subshell with ninja and the compilers under it: all of them end with
# the script.
killtree() { local c; for c in $(pgrep -P "$1"); do killtree "$c"; done; kill "$1" 2> /dev/null || true; }
trap 'for p in "${BACKGROUND[@]}"; do killtree "$p"; done; rm -rf "$LOGS"' EXIT
(
  cmake -S . -B "$OPT_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_SANITIZE=OFF -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON &&
    nice -n 5 cmake --build "$OPT_DIR" -j "$JOBS" --target kv_live_tests kv_benchmarks
) > "$LOGS/opt.log" 2>&1 &
BACKGROUND+=($!)
OPT_BUILD=$!
FUZZ_BUILD=""
if command -v clang++ > /dev/null; then
  (
    if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
      CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKV_BUILD_FUZZ=ON -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
    fi &&
      nice -n 5 cmake --build "$FUZZ_DIR" -j "$JOBS" --target kv_fuzzers
  ) > "$LOGS/fuzz.log" 2>&1 &
  BACKGROUND+=($!)
  FUZZ_BUILD=$!
fi

# The optimized and fuzz trees build beside these tests, so the longest sanitized tests (the
# randomized interlocking run, the reader corpora: one to two minutes alone) get room to finish.
seed_costs "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600
phase "sanitized tests"

if ! wait "$OPT_BUILD"; then
  cat "$LOGS/opt.log"
  echo "The optimized build failed." >&2
  exit 1
fi
phase "optimized build (beside the sanitized tests)"

# Each reader's fuzz target briefly on its seed corpus (a regression check: the same inputs
# every time), where clang is installed, beside the optimized tests (which mostly wait for the
# simulator). scripts/fuzz.sh runs them for longer by hand.
FUZZ_RUN=""
if [ -n "$FUZZ_BUILD" ]; then
  if ! wait "$FUZZ_BUILD"; then
    cat "$LOGS/fuzz.log"
    echo "The fuzz targets did not build." >&2
    exit 1
  fi
  phase "fuzz build (beside the tests)"
  # Half the cores, and time enough that every target gets its inputs beside the tests.
  BUILD_DIR="$FUZZ_DIR" JOBS="$(( JOBS / 2 > 0 ? JOBS / 2 : 1 ))" RUNS="${FUZZ_RUNS:-3000}" scripts/fuzz.sh 120 \
    > "$LOGS/fuzz-run.log" 2>&1 &
  FUZZ_RUN=$!
  BACKGROUND+=($!)
else
  echo "clang++ is not installed: the fuzz targets are not run."
fi

seed_costs "$OPT_DIR"
(
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  ctest --test-dir "$OPT_DIR" --output-on-failure -j "$JOBS" --timeout 300 -E '_NOT_BUILT$'
)
phase "optimized tests"

if [ -n "$FUZZ_RUN" ]; then
  FUZZ_STATUS=0
  wait "$FUZZ_RUN" || FUZZ_STATUS=$?
  cat "$LOGS/fuzz-run.log"
  if [ "$FUZZ_STATUS" -ne 0 ]; then
    echo "The fuzz replay found a fault (exit $FUZZ_STATUS)." >&2
    exit 1
  fi
  phase "fuzz replay"
fi

# The configuration scripts/run.sh builds (no tests, no benchmarks) must configure as well.
cmake -S . -B "$BUILD_DIR-release-check" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF > /dev/null
echo "The release configuration of scripts/run.sh configures."
phase "all"
