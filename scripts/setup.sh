#!/usr/bin/env bash
# One-step set-up on Debian: installs the packages that are missing, builds,
# and then either starts the demonstration or runs every test.
#
#   scripts/setup.sh run    build and start build/bin/uidemo
#   scripts/setup.sh test   build and run the whole test suite
#   scripts/setup.sh web    build the browser edition and serve it on 127.0.0.1
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
if [[ "$mode" != run && "$mode" != test && "$mode" != web ]]; then
  echo "usage: $0 run|test|web" >&2
  exit 2
fi

packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
          libvterm-dev libbenchmark-dev locales libfmt-dev libfast-float-dev)
# ncurses-bin: tic, for the terminal descriptions the end-to-end tests compile.
[[ "$mode" == test ]] && packages+=(clang libclang-rt-14-dev ncurses-bin)
# The browser edition: Emscripten, GoogleTest's sources for its tests under
# Node, and the browser its page is tested in. Node and npm may come from
# elsewhere than Debian; Debian's are taken only when there are none.
if [[ "$mode" != run ]]; then
  packages+=(emscripten googletest python3)
  [[ "$mode" == test ]] && packages+=(chromium fonts-dejavu-core)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

as_root=()   # what puts a command in root's hands
((EUID != 0)) && as_root=(sudo)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "installing: ${missing[*]}"
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}" </dev/null
}

# The conversions are tested once more under a locale with a decimal comma.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "could not make de_DE.UTF-8: the comma-locale test will be skipped"
}

jobs_cpu="$(nproc)"

build() {   # build <dir> [cmake options...]
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DQB_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs_cpu"
}

timed() {   # timed <name> <command...>: runs a job and prints its time
  local name="$1" start=$SECONDS
  shift
  echo "=== $name"
  "$@"
  echo "=== $name: $((SECONDS - start)) s"
}

job_unit() {
  ctest --test-dir build --output-on-failure -j "$jobs_cpu"
}

# Any sanitizer report fails the run.
job_sanitizers() {
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs_cpu"
}

job_clang() {
  CXX=clang++ build build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ctest --test-dir build-clang --output-on-failure -j "$jobs_cpu"
}

# The libraries as another program meets them: installed into a prefix, then
# used by the example through find_package and through pkg-config, and the
# example's form run on the virtual console.
job_installed_example() {
  local prefix="$PWD/build/install-test" example="$PWD/build/example"
  rm -rf "$prefix" "$example"
  cmake --install build --prefix "$prefix" >/dev/null
  cmake -S examples -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$example" -j "$jobs_cpu"
  "$example/member_form_check"
  "$example/own_names"
  # Static libraries: --static brings the terminal's own ncursesw along.
  # shellcheck disable=SC2046
  c++ -std=c++20 -Wall -Wextra -Werror -Iexamples examples/member_form.cpp examples/main.cpp \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --static --cflags --libs \
      quarnelbrook-datelib quarnelbrook-terminal) \
    -o "$example/member_form_pkgconfig"
}

# The fuzz targets, built with clang and libFuzzer, each run for a bounded
# time from its committed corpus; any finding fails the run.
job_fuzz() {
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQB_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_FUZZ=ON \
    >/dev/null
  cmake --build build-fuzz -j "$jobs_cpu" --target fuzz_targets
  fuzz/run_fuzzers.sh build-fuzz "${QB_FUZZ_SECONDS:-60}" "$jobs_cpu"
}

# The WebAssembly build in build-wasm: the libraries' tests under Node and
# the browser edition's folder of static files, build-wasm/web.
build_wasm() {   # build_wasm [targets...]
  emcmake cmake -S . -B build-wasm -G Ninja -DQB_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
  if (($# > 0)); then
    cmake --build build-wasm -j "$jobs_cpu" --target "$@"
  else
    cmake --build build-wasm -j "$jobs_cpu"
  fi
}

job_wasm_tests() {
  build_wasm
  ctest --test-dir build-wasm --output-on-failure -j "$jobs_cpu"
}

# The browser edition in headless Chromium, against the screens of the
# terminal build's pictures.
job_browser() {
  build_wasm uidemo_web
  build/bin/screen_pictures --cells build/expected_screens.json
  npm ci --ignore-scripts --no-audit --no-fund
  QB_WEB_DIR="$PWD/build-wasm/web" QB_EXPECTED_SCREENS="$PWD/build/expected_screens.json" \
    node --test tests/browser/
}

install_missing

if [[ "$mode" == web ]]; then
  build_wasm uidemo_web
  port="${QB_WEB_PORT:-8080}"
  echo "the browser edition: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-wasm/web
fi

[[ "$mode" == test ]] && ensure_comma_locale
build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [[ "$mode" == run ]]; then
  exec build/bin/uidemo
fi

total_start=$SECONDS
timed "tests (g++)" job_unit
timed "tests (g++, ASan+UBSan)" job_sanitizers
timed "tests (clang)" job_clang
timed "installed package and example" job_installed_example
timed "soak (a million random keys, g++ build)" build/bin/program_soak 1000000
timed "fuzzing (clang, libFuzzer)" job_fuzz
timed "tests (WebAssembly, under Node)" job_wasm_tests
timed "browser edition (headless Chromium)" job_browser
echo "=== all jobs: $((SECONDS - total_start)) s"
