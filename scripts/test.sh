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

# lld links the large test executables several times faster than the default linker.
LINKER=()
if command -v ld.lld > /dev/null; then
  LINKER=(-fuse-ld=lld)
fi

# Beside the sanitized build and tests, the optimized build users run (Release, as
# scripts/run.sh builds it) and the fuzz targets (clang) are built, and each is run as soon as
# it is built:
# the optimized tests that drive the programs against the simulator (they mostly wait for it),
# and each reader's fuzz target briefly on its seed corpus (a regression check: the same inputs
# every time; scripts/fuzz.sh runs them for longer by hand). The tests are written to pass on
# a loaded machine. In the optimized tree only the benchmarks and the test executables with
# tests against the simulator are built; ctest lists the others as not built. Both builds yield
# to the sanitized build and tests, and the fuzz build to the optimized one, whose tests take
# longer. The optimized tree compiles the test executables' own files at -O1, which costs half
# of what Release does; the programs and libraries they test stay as users build them. Every tree
# compiles the files of each target a few at a time (KV_UNITY_BUILD): that halves the work of
# building a tree anew.
OPT_DIR="$BUILD_DIR-opt"
FUZZ_DIR="$BUILD_DIR-fuzz"
LOGS="$(mktemp -d)"
BACKGROUND=()
# A background job is a subshell with ninja, the compilers or the tests under it: all of them
# end with the script.
killtree() { local c; for c in $(pgrep -P "$1"); do killtree "$c"; done; kill "$1" 2> /dev/null || true; }
trap 'for p in "${BACKGROUND[@]}"; do killtree "$p"; done; rm -rf "$LOGS"' EXIT
HALF=$(( JOBS / 2 > 0 ? JOBS / 2 : 1 ))
(
  set -e
  cmake -S . -B "$OPT_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_SANITIZE=OFF -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON \
    -DKV_UNITY_BUILD=ON -DKV_TEST_COMPILE_OPTIONS=-O1 -DCMAKE_EXE_LINKER_FLAGS="${LINKER[*]}" \
    > "$LOGS/opt-build.log" 2>&1
  if ! nice -n 5 cmake --build "$OPT_DIR" -j "$JOBS" --target kv_live_tests kv_benchmarks >> "$LOGS/opt-build.log" 2>&1; then
    cat "$LOGS/opt-build.log"
    echo "The optimized build failed."
    exit 1
  fi
  echo "[test.sh] optimized build after ${SECONDS} s"
  seed_costs "$OPT_DIR"
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  # Beside the sanitized tests on half the cores; on all of them once those have ended.
  OPT_JOBS="$HALF"
  [ -f "$LOGS/sanitized-tests-ended" ] && OPT_JOBS="$JOBS"
  ctest --test-dir "$OPT_DIR" --output-on-failure -j "$OPT_JOBS" --timeout 300 -E '_NOT_BUILT$'
  echo "[test.sh] optimized tests after ${SECONDS} s"
) > "$LOGS/opt.log" 2>&1 &
BACKGROUND+=($!)
OPT_RUN=$!
FUZZ_RUN=""
if command -v clang++ > /dev/null; then
  (
    set -e
    if [ ! -f "$FUZZ_DIR/build.ninja" ]; then
      CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKV_BUILD_FUZZ=ON -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF -DKV_UNITY_BUILD=ON > "$LOGS/fuzz-build.log" 2>&1
    fi
    if ! nice -n 10 cmake --build "$FUZZ_DIR" -j "$HALF" --target kv_fuzzers >> "$LOGS/fuzz-build.log" 2>&1; then
      cat "$LOGS/fuzz-build.log"
      echo "The fuzz targets did not build."
      exit 1
    fi
    echo "[test.sh] fuzz build after ${SECONDS} s"
    # Half the cores, and time enough that every target gets all its inputs beside the tests.
    BUILD_DIR="$FUZZ_DIR" JOBS="$HALF" RUNS="${FUZZ_RUNS:-3000}" scripts/fuzz.sh 120
    echo "[test.sh] fuzz replay after ${SECONDS} s"
  ) > "$LOGS/fuzz.log" 2>&1 &
  BACKGROUND+=($!)
  FUZZ_RUN=$!
else
  echo "clang++ is not installed: the fuzz targets are not run."
fi

# Every test under the sanitizers. The benchmarks are built in the optimized tree above. Its
# executables are not position-independent: the loader then has no millions of relocations of
# the instrumented code to apply at each of the thousands of test starts. It is compiled with
# -Og and line tables only: the tests then run three times as fast as at -O0 for no more
# compile time, and a sanitizer's report still names file and line.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DKV_UNITY_BUILD=ON \
  -DCMAKE_EXE_LINKER_FLAGS="-no-pie ${LINKER[*]}"
cmake --build "$BUILD_DIR" -j "$JOBS"
phase "sanitized build"

seed_costs "$BUILD_DIR"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600
touch "$LOGS/sanitized-tests-ended"
phase "sanitized tests"

# The background jobs' output, once each has ended; a failure in either fails the run.
STATUS=0
wait "$OPT_RUN" || STATUS=1
cat "$LOGS/opt.log"
[ "$STATUS" -eq 0 ] || { echo "The optimized build or its tests failed." >&2; exit 1; }
phase "optimized build and tests (beside the sanitized tests)"
if [ -n "$FUZZ_RUN" ]; then
  wait "$FUZZ_RUN" || STATUS=1
  cat "$LOGS/fuzz.log"
  [ "$STATUS" -eq 0 ] || { echo "The fuzz targets did not build, or their replay found a fault." >&2; exit 1; }
  phase "fuzz build and replay (beside the tests)"
fi

# The configuration scripts/run.sh builds (no tests, no benchmarks) must configure as well.
cmake -S . -B "$BUILD_DIR-release-check" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF > /dev/null
echo "The release configuration of scripts/run.sh configures."
phase "all"
