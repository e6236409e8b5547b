#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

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

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300

# Each reader's fuzz target briefly on its seed corpus (a regression check: the same inputs
# every time), where clang is installed. scripts/fuzz.sh runs them for longer by hand.
if command -v clang++ > /dev/null; then
  BUILD_DIR="$BUILD_DIR-fuzz" JOBS="$JOBS" RUNS="${FUZZ_RUNS:-3000}" scripts/fuzz.sh 30
else
  echo "clang++ is not installed: the fuzz targets are not run."
fi

# The configuration scripts/run.sh builds (no tests, no benchmarks) must configure as well.
cmake -S . -B "$BUILD_DIR-release-check" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF > /dev/null
echo "The release configuration of scripts/run.sh configures."
