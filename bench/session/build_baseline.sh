#!/usr/bin/env bash
# Builds uidemo as it was at a given commit into build-baseline/, for the
# session benchmark's --baseline: the same run then measures both.
#
#   bench/session/build_baseline.sh [COMMIT]    (default: the commit before
#   the terminal platform got its own layer, 64fdff7)
set -euo pipefail
cd "$(dirname "$0")/../.."
commit="${1:-64fdff7}"
out=build-baseline
rm -rf "$out/src"
mkdir -p "$out/src"
git archive "$commit" | tar -x -C "$out/src"
cmake -S "$out/src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$out/build" -j"${QB_JOBS:-3}" uidemo >/dev/null
echo "$out/build/bin/uidemo"
