#!/usr/bin/env bash
# One-step set-up on Debian: installs the packages that are missing, builds,
# and then either starts the demonstration or runs every test.
#
#   scripts/setup.sh run    build and start build/bin/uidemo
#   scripts/setup.sh test   build and run the whole test suite
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
if [[ "$mode" != run && "$mode" != test ]]; then
  echo "usage: $0 run|test" >&2
  exit 2
fi

packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
          libvterm-dev libbenchmark-dev locales)
# ncurses-bin: tic, for the terminal descriptions the end-to-end tests compile.
[[ "$mode" == test ]] && packages+=(clang libclang-rt-14-dev ncurses-bin)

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

install_missing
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
echo "=== all jobs: $((SECONDS - total_start)) s"
