#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer (g++ -fsanitize=thread) and runs test binaries
# under it; Qt's uninstrumented frames are suppressed by scripts/tsan.supp. Prints the number
# of reports and how many of them show a frame of this project's code.
#
#   scripts/tsan.sh [TARGET...]     default: every *_tests binary
#
# Environment: BUILD_DIR (default build-tsan), JOBS (build jobs, default all cores),
# FILTER (a --gtest_filter for every binary). The Qt test binaries run under Xvfb with the xcb
# platform where xvfb-run is installed (offscreen otherwise).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

BUILD_DIR="${BUILD_DIR:-build-tsan}"
JOBS="${JOBS:-$(nproc)}"
FILTER="${FILTER:-*}"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=OFF -DKV_BUILD_TESTS=ON \
    -DKV_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_C_FLAGS="-fsanitize=thread -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" > /dev/null || exit 1
fi

TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  mapfile -t TARGETS < <(ninja -C "$BUILD_DIR" -t targets all 2> /dev/null |
    sed -nE 's#^(bin/)?([a-z_]+_tests): .*#\2#p' | sort -u)
fi
# The programs the tests start (the simulator, the stand-ins) are built too.
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${TARGETS[@]}" sxsim || exit 1

OUT="$BUILD_DIR/tsan-reports"
rm -rf "$OUT"
mkdir -p "$OUT"
export TSAN_OPTIONS="suppressions=$ROOT/scripts/tsan.supp:halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:log_path=$OUT/tsan"
export TMPDIR="${TMPDIR:-/tmp}"

for t in "${TARGETS[@]}"; do
  bin="$BUILD_DIR/bin/$t"
  [ -x "$bin" ] || continue
  if [[ "$t" == *_ui_tests || "$t" == *_editor_tests ]] && command -v xvfb-run > /dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a "$bin" --gtest_filter="$FILTER" > "$OUT/$t.log" 2>&1
  else
    QT_QPA_PLATFORM=offscreen "$bin" --gtest_filter="$FILTER" > "$OUT/$t.log" 2>&1
  fi
  echo "$t: exit $? ($(grep -c '^\[       OK \]' "$OUT/$t.log") tests passed, $(grep -c '^\[  FAILED  \]' "$OUT/$t.log") failed lines)"
done

# One report per "WARNING: ThreadSanitizer" block; a project frame is a frame in this tree.
python3 - "$OUT" "$ROOT" << 'PY'
import glob, os, re, sys
out, root = sys.argv[1], sys.argv[2]
total = count = 0
kinds = {}
# Paths in the debug information may be absolute or relative to the build folder (a compiler
# cache rewrites them): a frame is ours when its file lies in one of the tree's folders.
folders = [d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and not d.startswith((".", "build"))]
ours = re.compile(r"(^|[\s/])(" + "|".join(map(re.escape, folders)) + r")/\S+\.(cpp|h):\d+")
for path in glob.glob(os.path.join(out, "tsan.*")):
    text = open(path, errors="replace").read()
    for block in text.split("==================")[1:]:
        if "WARNING: ThreadSanitizer" not in block:
            continue
        total += 1
        frames = re.findall(r"^\s+#\d+ .*$", block, re.M)
        mine = [f for f in frames if ours.search(f) and "/usr/" not in f]
        if mine:
            count += 1
            kind = re.search(r"WARNING: ThreadSanitizer: ([^(\n]+)", block).group(1).strip()
            key = kind + " | " + mine[0].split(" in ", 1)[-1].strip()
            kinds[key] = kinds.get(key, 0) + 1
print(f"ThreadSanitizer reports: {total}, with a frame of this project: {count}")
for key, n in sorted(kinds.items(), key=lambda kv: -kv[1]):
    print(f"  {n:4d}  {key}")
print(f"Reports in {out}")
PY
