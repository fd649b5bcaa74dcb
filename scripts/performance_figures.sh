#!/usr/bin/env bash
# Runs the benchmarks once and writes what they printed
# into docs/performance.md, between the marks
#   <!-- figures: NAME -->  and  <!-- /figures: NAME -->
# with the date, the machine and its load, so that the document quotes one
# run and nothing else. Each figure there is printed beside its peer or its
# floor from the same run.
#
#   scripts/performance_figures.sh [--sessions N]   (1000 sessions at once by default)
#
# It builds in build/ (RelWithDebInfo). With build-baseline/build/bin/uidemo
# (bench/session/build_baseline.sh) the CPU per key is measured beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

sessions=1000
if [[ "${1:-}" == --sessions ]]; then
  sessions="$2"
fi
doc=docs/performance.md

cmake -S . -B build -G Ninja >/dev/null
ninja -C build session_bench session_memory >/dev/null

baseline=()
[[ -x build-baseline/build/bin/uidemo ]] && baseline=(--baseline build-baseline/build/bin/uidemo)

machine() {
  local model
  model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
  echo "run $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs (${model:-unknown}), $(uname -sr)," \
       "load average $(cut -d' ' -f1-3 /proc/loadavg) before it"
}

# Replaces the text between the marks of NAME with the contents of FILE.
put() {
  local name="$1" file="$2"
  python3 - "$doc" "$name" "$file" <<'EOF'
import sys
doc, name, file = sys.argv[1:]
text = open(doc).read()
start, end = f"<!-- figures: {name} -->\n", f"<!-- /figures: {name} -->"
if start not in text or end not in text:
    sys.exit(f"{doc}: no marks for {name}")
before, rest = text.split(start, 1)
_, after = rest.split(end, 1)
block = "    " + open(file).read().rstrip("\n").replace("\n", "\n    ") + "\n"
open(doc, "w").write(before + start + "\n" + block + "\n" + end + after)
EOF
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
{ machine; build/bin/session_bench "${baseline[@]}"; } >"$out/session"
put session "$out/session"
{ machine; build/bin/session_memory --sessions "$sessions"; } >"$out/memory"
put memory "$out/memory"
# The page beside a bare page, where the browser edition is built
# (scripts/setup.sh web) and its bench's packages are installed (npm ci).
if [[ -f build-wasm/web/index.html && -d node_modules ]]; then
  { machine; QB_WEB_DIR="$PWD/build-wasm/web" node bench/browser/browser_bench.mjs --floor; } \
    >"$out/browser"
  put browser "$out/browser"
fi
echo "$doc: figures of this run written"
