#!/usr/bin/env bash
# One-step set-up on Debian: installs the packages that are missing, builds,
# and then either starts the demonstration or runs every test.
#
#   scripts/setup.sh run    build only uidemo and its libraries, then start it
#   scripts/setup.sh test   build and run every test job, then print a verdict
#   scripts/setup.sh test fuzz debian_packages   only those jobs (names as in build/logs/)
#   scripts/setup.sh web    build the browser edition and serve it on 127.0.0.1, port
#                           QB_WEB_PORT (8080)
#   scripts/setup.sh windows   cross-build uidemo.exe with MinGW-w64 (build-windows/bin)
#
# `test` runs each job even when an earlier one failed, writes each job's
# output to build/logs/<job>.log, prints the tail of a failed job's log, and
# ends with a table of the jobs and the line "N passed, M failed". It exits
# non-zero when any job failed. QB_FUZZ_SECONDS (60) is the time per fuzz
# target.
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-}"
only_jobs=("${@:2}")
if [[ "$mode" != run && "$mode" != test && "$mode" != web && "$mode" != windows ]]; then
  echo "usage: $0 run|test|web|windows" >&2
  exit 2
fi

# What building the program needs; the test jobs need the rest (ncurses-bin:
# tic, for the terminal descriptions the end-to-end tests compile).
packages=(g++ cmake ninja-build pkg-config libncurses-dev libfmt-dev libfast-float-dev)
[[ "$mode" == test ]] && packages+=(libgtest-dev libvterm-dev libbenchmark-dev locales clang
                                    libclang-rt-14-dev ncurses-bin dpkg-dev lintian man-db
                                    kitty xvfb xdotool xterm)   # terminals with the keyboard protocol and the mouse
# The browser edition: Emscripten, GoogleTest's sources for its tests under
# Node, and the browser its page is tested in. Node and npm may come from
# elsewhere than Debian; Debian's are taken only when there are none.
# The Windows edition: the MinGW-w64 cross compiler (POSIX threads, for the
# tones' thread), Wine to run its tests with the preloader that Debian ships
# apart (see start_wine), tmux for its end-to-end test.
if [[ "$mode" == windows || "$mode" == test ]]; then
  packages+=(g++-mingw-w64-x86-64-posix)
  [[ "$mode" == test ]] && packages+=(wine wine64 wine64-preloader tmux)
fi
if [[ "$mode" != run && "$mode" != windows ]]; then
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
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

# The conversions are tested once more under a locale with a decimal comma.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 ||
    echo "could not make de_DE.UTF-8: the comma-locale test will be skipped"
}

# Build and test processes at once: the cores, at most QB_JOBS (6).
jobs_cpu="$(nproc)"
((jobs_cpu > ${QB_JOBS:-6})) && jobs_cpu="${QB_JOBS:-6}"
version="$(sed -n 's/^project(quarnelbrook VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"

# ---------------------------------------------------------------------------
# Helpers for the jobs. A job's output goes to its log; progress lines go to
# the terminal (file descriptor 3).

progress() {
  echo "    $*" >&3
  touch "$beat_file"
}

# build <dir> [cmake options...]: $build_target, when set, is all it builds;
# $configure_with, when set, wraps the configure step (emcmake).
build() {
  local dir="$1"
  shift
  progress "configuring and building $dir${build_target:+ ($build_target)}"
  ${configure_with:-} cmake -S . -B "$dir" -G Ninja -DQB_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs_cpu" ${build_target:+--target "$build_target"}
}

# Copies its input to the log and, where a line matches the pattern, to the
# terminal as progress.
show() {   # show [pattern]
  local pattern="${1:-}"
  while IFS= read -r line; do
    echo "$line"
    [[ -z "$pattern" || "$line" =~ $pattern ]] && progress "$line"
  done
  return 0
}

run_ctest() {   # run_ctest <build dir> [ctest options...]
  local dir="$1" status=0
  shift
  progress "running the tests of $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs_cpu" "$@" 2>&1 |
    show 'tests passed|tests failed' || status=$?
  # The failed tests, each with the build it ran in, for the job's report.
  local failed="$dir/Testing/Temporary/LastTestsFailed.log"
  if ((status != 0)) && [[ -s "$failed" ]]; then
    cut -d: -f2- "$failed" | sed "s|^|$dir |" >>"$failed_tests"
  fi
  return "$status"
}

# test_output <build dir> <test>: the output ctest kept of one test.
test_output() {
  awk -v name="$2" '
    /^[0-9]+\/[0-9]+ Test: / { here = substr($0, index($0, "Test: ") + 6) == name; next }
    here && /^Output:$/ { out = 1; getline; next }
    here && out && /^<end of output>$/ { exit }
    here && out { print }' "$1/Testing/Temporary/LastTest.log"
}

# A failed job's report: each failed test's own output, how it ended, and
# the end of the job's log.
report_failure() {   # report_failure <log> <failed tests file>
  local log="$1" list="$2" dir name shown=0
  if [[ -s "$list" ]]; then
    while read -r dir name; do
      ((shown < 8)) || { echo "    (more failed tests: $list)"; break; }
      ((shown += 1))
      echo "    --- $name ($dir), its output:"
      local output
      output="$(test_output "$dir" "$name" | head -n 60)"
      if [[ -z "${output//[[:space:]]/}" ]]; then
        echo "    | (nothing: the process printed no output)"
      else
        sed 's/^/    | /' <<<"$output"
      fi
      grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $name \.+.*\*\*\*" "$log" | head -1 |
        sed 's/.*\*\*\*/    how it ended: /'
    done <"$list"
  fi
  local lines=30
  [[ -s "$list" ]] && lines=12   # the tests' own output said the most
  echo "    the end of $log:"
  tail -n "$lines" "$log" | sed 's/^/    | /'
}

# ---------------------------------------------------------------------------
# The jobs. Each is a function that fails on the first failing command.

all_parts=(-DQB_BUILD_TESTS=ON -DQB_BUILD_BENCHMARKS=ON -DQB_BUILD_FUZZERS=ON -DQB_BUILD_TOOLS=ON)

job_build() {
  build build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${all_parts[@]}"
}

# The soak has a job of its own, with its figures.
job_unit() {
  run_ctest build -LE soak
}

# Any sanitizer report fails the run.
job_sanitizers() {
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON "${all_parts[@]}"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-asan
}

job_clang() {
  CXX=clang++ build build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo "${all_parts[@]}"
  run_ctest build-clang
}

# The terminal layer once more as a strict POSIX host that is not Linux
# (macOS, the BSDs) sees it; the calls and headers those lack, each with
# its reason, are listed in the script.
job_strict_posix() {
  progress "configuring build-posix"
  cmake -S . -B build-posix -G Ninja -DQB_WERROR=ON -DQB_BUILD_TESTS=OFF \
    -DQB_BUILD_BENCHMARKS=OFF -DQB_BUILD_FUZZERS=OFF -DQB_BUILD_TOOLS=OFF
  scripts/strict_posix_check.sh build-posix | show 'faults'
}

# A platform is one folder: the tree copied, the sample platform
# (tests/sample_platform/) added to the copy as sample/, the demonstration
# built on it alone (-DQB_PLATFORM=sample) and walked through its files,
# and nothing in the copy changed but that folder.
job_sample_platform() {
  local dir
  dir="$(mktemp -d)"
  local tree="$dir/tree" out="$dir/build" run="$dir/run"
  echo "the copy and its build: $dir"
  mkdir -p "$tree" "$run"
  progress "copying the tree"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -f "$file" ]] && printf '%s\0' "$file"; done |
    tar -cf - --null -T - | tar -xf - -C "$tree"
  local git_in_tree=(git -C "$tree" -c user.name=sample -c user.email=sample@example.invalid)
  "${git_in_tree[@]}" init -q
  "${git_in_tree[@]}" add -A
  "${git_in_tree[@]}" commit -q -m "the tree as copied"
  cp -r tests/sample_platform "$tree/sample"

  progress "configuring and building the demonstration on the sample platform"
  cmake -S "$tree" -B "$out" -G Ninja -DQB_WERROR=ON -DQB_PLATFORM=sample -DQB_BUILD_TESTS=OFF \
    -DQB_BUILD_BENCHMARKS=OFF -DQB_BUILD_FUZZERS=OFF -DQB_BUILD_TOOLS=OFF
  cmake --build "$out" -j "$jobs_cpu" --target uidemo
  grep -q '^QB_PLATFORM:STRING=sample$' "$out/CMakeCache.txt"

  # The title, the menu, its first choice (the instructions), back to the
  # menu with Esc, and Esc, Y to quit.
  progress "walking the demonstration through the sample platform"
  printf ' 1\r\033\033y' >"$run/sample_keys"
  local status=0
  (cd "$run" && "$out/bin/uidemo") || status=$?
  ((status == 0)) || { echo "uidemo on the sample platform ended with $status"; return 1; }
  # Each frame as one line, its rows joined by "|", then the texts in the
  # order the walk shows them, each in a later frame than the one before.
  awk '/^(frame [0-9]+|last frame), cursor/ { if (text != "") print text; text = $0; next }
       { text = text "|" $0 }
       END { print text }' "$run/sample_frames" >"$run/frames"
  cat "$run/frames"
  local expected=("frame 1, cursor 53,24|.*PRESS SPACE BAR TO CONTINUE" "MAIN MENU" \
    "MOVE FORWARD to next field" "MAIN MENU" "QUIT NOW\? \(Y/N\)" \
    "^last frame.*The Brimcott Software team")
  local after=0 text found
  for text in "${expected[@]}"; do
    found="$(tail -n +"$((after + 1))" "$run/frames" | grep -n -m 1 -E "$text" | cut -d: -f1)"
    [[ -n "$found" ]] || { echo "no frame after frame $after shows: $text"; return 1; }
    after=$((after + found))
    echo "frame line $after shows: $text"
  done

  # Nothing of the copy changed but the platform's folder.
  local changes
  changes="$("${git_in_tree[@]}" status --porcelain --untracked-files=normal)"
  echo "changes in the copy: $changes"
  [[ "$changes" == "?? sample/" ]] ||
    { echo "the sample platform changed more than its folder"; return 1; }
  rm -rf "$dir"
}

# The libraries as another program meets them: installed into a prefix, then
# used by the example through find_package and through pkg-config, and the
# example's form run on the virtual console.
job_installed_example() {
  local prefix="$PWD/build/install-test" example="$PWD/build/example"
  rm -rf "$prefix" "$example"
  cmake --install build --prefix "$prefix"
  build_example "$prefix" "$example" "$prefix/lib/pkgconfig"
  # The guide's program as the CMake package makes it, in a terminal.
  progress "the guide's program in a terminal"
  tests/adopter/visit_check.sh terminal "$example/guide/cmake/visit"
  # A component the installation lacks is refused by its name.
  local lacking="$PWD/build/example-lacking"
  rm -rf "$lacking"
  mkdir -p "$lacking/source"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(lacking LANGUAGES CXX)' \
    'find_package(Quarnelbrook 0.1 REQUIRED COMPONENTS datelib windows)' >"$lacking/source/CMakeLists.txt"
  if cmake -S "$lacking/source" -B "$lacking/build" -DCMAKE_PREFIX_PATH="$prefix" >"$lacking/output" 2>&1; then
    echo "find_package took the windows component from a POSIX installation"
    return 1
  fi
  tr -s ' \n' ' ' <"$lacking/output" | grep -q 'has no component windows; it has console, terminal' ||
    { cat "$lacking/output"; return 1; }
}

# build_example <prefix> <build dir> <pkg-config dir> [pkg-config option...]:
# the pkg-config options say where a tree lies that is not at its prefix.
build_example() {
  local prefix="$1" example="$2" pc_dir="$3"
  local pc=(env PKG_CONFIG_PATH="$pc_dir" pkg-config "${@:4}")
  local examples="$prefix/share/doc/libquarnelbrook-dev/examples"   # as installed
  progress "building the example against $prefix"
  rm -rf "$example"
  cmake -S "$examples" -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
  cmake --build "$example" -j "$jobs_cpu"
  ctest --test-dir "$example" --output-on-failure
  # Static libraries: --static brings the terminal's own ncursesw along. The
  # compiler's own standard: the flags must bring the one the headers need.
  local flags
  flags="$("${pc[@]}" --static --cflags --libs quarnelbrook-datelib quarnelbrook-terminal)"
  echo "pkg-config: $flags"
  [[ "$flags" != *"/../"* ]] || { echo "the pkg-config paths are not plain"; return 1; }
  # shellcheck disable=SC2086
  c++ -Wall -Wextra -Werror -I"$examples" "$examples/member_form.cpp" "$examples/main.cpp" \
    $flags -o "$example/member_form_pkgconfig"
  [[ "$("${pc[@]}" --modversion quarnelbrook-datelib)" == "$version" ]]
  build_guide_program "$prefix" "$example/guide" "${pc[@]}"
}

# The complete program of docs/guide.md, its test and its CMakeLists.txt,
# each a block whose opening line names its file, copied out of the page and
# built and run as the page says: with CMake, and with pkg-config on the
# compiler's default standard.
build_guide_program() {   # build_guide_program <prefix> <build dir> <pkg-config command...>
  local prefix="$1" dir="$2" pc=("${@:3}")
  progress "building the guide's program against $prefix"
  rm -rf "$dir"
  guide_files "$dir/source"
  local files
  files="$(cd "$dir/source" && LC_ALL=C ls | tr '\n' ' ')"   # in byte order, not the locale's
  echo "copied out of the guide: $files"
  [[ "$files" == "CMakeLists.txt platform_terminal.cpp visit.cpp visit_form.h visit_form_check.cpp " ]]
  cmake -S "$dir/source" -B "$dir/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror"
  cmake --build "$dir/cmake"
  ctest --test-dir "$dir/cmake" --output-on-failure
  (
    cd "$dir/source"
    # shellcheck disable=SC2046
    c++ -Wall -Wextra -Werror -o ../visit visit.cpp platform_terminal.cpp \
      $("${pc[@]}" --static --cflags --libs quarnelbrook-datelib quarnelbrook-terminal)
    # shellcheck disable=SC2046
    c++ -Wall -Wextra -Werror -o ../visit_form_check visit_form_check.cpp \
      $("${pc[@]}" --static --cflags --libs quarnelbrook-datelib quarnelbrook-testing)
  )
  "$dir/visit_form_check"
}

# The files of docs/guide.md's program, each a block whose opening line
# names its file, copied into a folder.
guide_files() {   # guide_files <folder>
  mkdir -p "$1"
  awk -v dir="$1" '
    /^```[a-z]+ [A-Za-z0-9_.]+$/ { file = dir "/" $2; next }
    /^```$/ { if (file != "") close(file); file = ""; next }
    file != "" { print > file }' docs/guide.md
}

# The guide's program built as an adopter builds an edition of it, from a
# package alone: its files copied out of the guide, its CMakeLists.txt
# configured by the command given (the package's place, a toolchain), and
# `guide_target` built (everything when none is given).
build_guide_edition() {   # build_guide_edition <dir> <configure command...>
  local dir="$1"
  progress "building the guide's program as an adopter: $dir"
  rm -rf "$dir"
  guide_files "$dir/source"
  "${@:2}" -S "$dir/source" -B "$dir/build" -G Ninja -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror"
  cmake --build "$dir/build" ${guide_target:+--target "$guide_target"}
}

# The Debian packages: built with Debian's hardening flags, checked by
# lintian, unpacked into a scratch root, the example built against that
# root, and every manual page rendered.
job_debian_packages() {
  local dir="$PWD/build-deb" root="$PWD/build-deb/root"
  rm -rf "$dir/packages" "$root" "$dir/example"
  # Debian's flags with every hardening, without debug information and the
  # compiler's name in each object, as a packaged build has them.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g \
    DEB_CXXFLAGS_MAINT_APPEND=-fno-ident
  build "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DQB_BUILD_TESTS=OFF \
    -DQB_BUILD_BENCHMARKS=OFF -DQB_BUILD_FUZZERS=OFF -DQB_BUILD_TOOLS=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  progress "making the packages"
  (cd "$dir" && cpack -G DEB)   # into build-deb/packages/, as the README says
  local debs=("$dir"/packages/*.deb)
  ((${#debs[@]} == 2))
  for deb in "${debs[@]}"; do
    progress "lintian $(basename "$deb")"
    dpkg-deb --info "$deb"
    [[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]]
    lintian --fail-on error --display-info --pedantic "$deb" | tee "$deb.lintian"
    progress "lintian: $(grep -c '^[EWIP]:' "$deb.lintian" || true) remarks, none of them errors"
    grep '^[EW]:' "$deb.lintian" | while IFS= read -r remark; do progress "$remark"; done || true
    dpkg-deb -x "$deb" "$root"
  done

  local pc_dir
  pc_dir="$(dirname "$(find "$root" -name quarnelbrook-datelib.pc)")"
  # The files name /usr, where the packages would install them.
  build_example "$root/usr" "$dir/example" "$pc_dir" --define-variable=prefix="$root/usr"

  local page
  for page in guide.md keys.md; do
    [[ -f "$root/usr/share/doc/libquarnelbrook-dev/$page" ]] ||
      { echo "the development package lacks $page"; return 1; }
  done
  check_manual "$root/usr/share/man"
  # Every name the manual gives a page of is one the installed headers declare.
  local name_page name
  for name_page in "$root"/usr/share/man/man3/*.3qb.gz; do
    name="$(basename "$name_page" .3qb.gz)"
    [[ "$name" != quarnelbrook* ]] || continue
    grep -rqw -- "$name" "$root/usr/include/quarnelbrook" ||
      { echo "the manual has a page for $name, which no installed header declares"; return 1; }
  done
  zcat "$root/usr/share/man/man1/uidemo.1.gz" | grep -q "uidemo $version"
  # Every header a manual page tells a program to include is in the package.
  local header
  for header in $(zcat "$root"/usr/share/man/man3/*.gz | sed -n 's/.*#include \\(dq\([a-z_/]*\.h\).*/\1/p' |
                  sort -u); do
    [[ -f "$root/usr/include/quarnelbrook/$header" ]] ||
      { echo "a manual page includes $header, which the package does not hold"; return 1; }
    echo "header named in the manual: $header"
  done
  # The picture command as the development package installs it.
  head -c 4000 /dev/zero | "$root/usr/bin/quarnelbrook-screen-svg" | grep -q '^<svg'
}

# The names a page's synopsis declares: its functions, types, constants and
# globals (a class's members and continued lines left out).
synopsis_names() {   # synopsis_names <page source>
  sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' "$1" | sed -n 's/^\.BI\? //p' | grep -v '^#include' |
    sed 's/\\-/-/g; s/"//g' | grep -v '^ ' | sed -E 's/^\[\[noreturn\]\] //' |
    sed -nE \
      -e 's/^(struct|class|enum class) ([A-Za-z_][A-Za-z0-9_]*).*/\2/p' \
      -e 's/^using ([A-Za-z_][A-Za-z0-9_]*) =.*/\1/p' \
      -e 's/^extern [^ ]+ ([A-Za-z_][A-Za-z0-9_]*);$/\1/p' \
      -e '/^inline constexpr /{s/^inline constexpr [^ ]+ //; s/(\{[^}]*\}|= *[^,;]*)//g; s/[,;]/ /g; p}' \
      -e '/^[A-Za-z_][A-Za-z0-9_]*\[[0-9]+\](, |$)/{s/\[[0-9]+\]//g; s/,/ /g; p}' \
      -e 's/^[^(]* ([A-Za-z_][A-Za-z0-9_]*)\(.*[;,]$/\1/p' |
    tr -s ' ' '\n' | grep -v '^$' || true
}

# The unpacked manual as a reader meets it at 80 columns: every page renders
# without a warning, its header holds the title at both ends and the
# manual's name whole between them, and no line runs past column 80. Every
# name a page lists leads to it (`man 3qb EditInteger`, and `man 3
# EditInteger` too) and apropos finds it, in an index of this manual alone;
# every name a synopsis declares has a page of its name. No page in man3 is
# of plain section 3, where a name such as Delay.3 could be another
# package's file too.
check_manual() {   # check_manual <man folder>
  local man_root="$1" page rendered header title section manual name target overlong look
  local pages=() name_pages=() plain_3=()
  plain_3=("$man_root"/man3/*.3.gz)
  if [[ -e "${plain_3[0]}" ]]; then
    echo "pages of plain section 3, which another package may hold too: ${plain_3[*]}"
    return 1
  fi
  for page in "$man_root"/man*/*.gz; do
    if zcat "$page" | grep -q '^\.so '; then name_pages+=("$page"); else pages+=("$page"); fi
  done
  ((${#pages[@]} > 2 && ${#name_pages[@]} > 0))
  progress "rendering the ${#pages[@]} manual pages at 80 columns"
  for page in "${pages[@]}"; do
    rendered="$(MANWIDTH=80 LC_ALL=C.UTF-8 MANPAGER=cat man --warnings -l "$page" 2>&1)"
    if [[ -z "$rendered" ]] || grep -qi 'warning' <<<"$rendered"; then
      echo "manual page $page does not render cleanly:"
      grep -i 'warning' <<<"$rendered" || echo "(no output)"
      return 1
    fi
    read -r title section manual < <(zcat "$page" |
      sed -n 's/^\.TH \([^ ]*\) \([^ ]*\) .*"\([^"]*\)"$/\1 \2 \3/p')
    header="$(head -n 1 <<<"$rendered")"
    if [[ ! "$header" =~ ^"$title($section)"\ +"$manual"\ +"$title($section)"$ ]]; then
      echo "the header of $page does not read cleanly at 80 columns: $header"
      return 1
    fi
    overlong="$(LC_ALL=C.UTF-8 grep -E '^.{81,}' <<<"$rendered" || true)"
    if [[ -n "$overlong" ]]; then
      echo "lines of $page run past 80 columns:"
      echo "$overlong"
      return 1
    fi
    echo "rendered $(basename "$page"): $(wc -l <<<"$rendered") lines"
  done

  progress "finding the ${#name_pages[@]} names of the manual with man and apropos"
  mandb -q "$man_root"
  local index
  index="$(MANPATH="$man_root" apropos -r .)"
  for page in "${name_pages[@]}"; do
    name="$(basename "$page" .gz)"
    section="${name##*.}"
    name="${name%.*}"
    target="$(zcat "$page" | sed -n 's/^\.so //p')"
    title="$(sed -n 's/^\.TH \([^ ]*\) .*/\1/p' < <(zcat "$man_root/$target.gz"))"
    for look in "$section" "${section:0:1}"; do
      header="$(MANPATH="$man_root" MANWIDTH=80 MANPAGER=cat man "$look" "$name" 2>&1 | head -n 1)"
      if [[ "$header" != "$title($section)"* ]]; then
        echo "man $look $name does not show $target: $header"
        return 1
      fi
    done
    grep -q "^$name ($section) " <<<"$index" || { echo "apropos does not find $name"; return 1; }
  done
  for page in "$man_root"/man3/*.gz; do
    for name in $(synopsis_names <(zcat "$page")); do
      [[ -f "$man_root/man3/$name.3qb.gz" ]] ||
        { echo "$(basename "$page") declares $name, which has no page of its name"; return 1; }
    done
  done
  echo "every name of the manual found by man and apropos"
}

job_soak() {
  build/bin/program_soak 1000000 | show 'keys/s|memory|passed|FAIL'
}

# The fuzz targets, built with clang and libFuzzer, each run for a bounded
# time from its committed corpus; any finding fails the run.
job_fuzz() {
  CXX=clang++ build_target=fuzz_targets build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQB_FUZZ=ON -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCHMARKS=OFF -DQB_BUILD_TOOLS=OFF
  fuzz/run_fuzzers.sh build-fuzz "${QB_FUZZ_SECONDS:-60}" "$jobs_cpu" 2>&1 | show
}

# The WebAssembly build in build-wasm: the libraries' tests under Node and
# the browser edition's folder of static files, build-wasm/web.
build_wasm() {   # build_wasm [target]
  configure_with=emcmake build_target="${1:-}" build build-wasm -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)"
}

job_wasm_tests() {
  build_wasm
  run_ctest build-wasm
}

# The browser edition in headless Chromium, against the screens of the
# terminal build's pictures.
job_browser() {
  build_wasm uidemo   # nothing left to build after the WebAssembly job
  build/bin/screen_pictures --cells build/expected_screens.json
  progress "testing the page in headless Chromium"
  npm ci --ignore-scripts --no-audit --no-fund
  QB_WEB_DIR="$PWD/build-wasm/web" QB_EXPECTED_SCREENS="$PWD/build/expected_screens.json" \
    node --test tests/browser/ 2>&1 | show '^# (pass|fail)'
  web_package
}

# The web edition's ZIP package: the browser backend and the portable
# libraries built with Emscripten, their CMake package and the page's
# template, style and scripts. The guide's program is built against it
# alone as a page, which headless Chromium then shows.
web_package() {
  local dir="$PWD/build-wasm/packages"
  progress "making the web ZIP package"
  rm -rf "$dir"
  cmake --build build-wasm -j "$jobs_cpu" --target console browser_console screenlib datelib testing
  (cd build-wasm && cpack -G ZIP -B "$dir")
  local zip=("$dir"/*.zip)
  ((${#zip[@]} == 1))
  python3 -m zipfile -l "${zip[0]}" | tee "$dir/contents.txt"
  for part in lib/libquarnelbrook_browser_console.a lib/libquarnelbrook_datelib.a \
    include/quarnelbrook/browser/browser_backend.h include/quarnelbrook/console/platform_backend.h \
    lib/cmake/Quarnelbrook/QuarnelbrookProgram-browser.cmake \
    lib/cmake/Quarnelbrook/page/index.html.in lib/cmake/Quarnelbrook/page/page_main.js \
    share/doc/libquarnelbrook-dev/guide.md; do
    grep -q "/$part " "$dir/contents.txt" || { echo "the web ZIP package lacks $part"; return 1; }
  done
  python3 -m zipfile -e "${zip[0]}" "$dir/root"
  local root=("$dir"/root/*)
  guide_target=visit build_guide_edition "$dir/guide" \
    emcmake cmake -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="${root[0]}"
  progress "the guide's program as a page in headless Chromium"
  QB_WEB_DIR="$dir/guide/build/web" node --test tests/adopter/ 2>&1 | show '^# (pass|fail)'
}

# The Windows edition's build, for `windows` and for the job alike.
windows_options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo)

# What the Windows programs of the jobs run in, set here and nowhere taken
# from the machine or the user: one Wine prefix, in build-windows, and one
# persistent Wine server for every program of the job; an English locale
# (Wine takes the Windows locale and the console's code pages from it) and
# UTC; no display, since every program runs in a console and none may open a
# window; no menu entries in the user's home. A program that fails to start
# says why: the err lines are kept, the rest of Wine's log is not.
wine_prefix="$PWD/build-windows/wine-prefix"
start_wine() {
  # Without its preloader Wine reserves the fixed addresses of a Windows
  # process (the shared user data at 0x7ffe0000 among them) only once its
  # own libraries are mapped, and about one start in 5000 finds one taken
  # and ends with status 1 before the program runs.
  if [[ -x /usr/lib/wine/wine64 && ! -e /usr/lib/wine/wine64-preloader ]]; then
    echo "Wine's preloader /usr/lib/wine/wine64-preloader is missing (package wine64-preloader):"
    echo "without it about one Wine start in 5000 fails at random"
    return 1
  fi
  unset DISPLAY WAYLAND_DISPLAY
  export WINEPREFIX="$wine_prefix" WINEDEBUG=-all,err+all LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  # A server left by an earlier run in this prefix goes first.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  # The prefix is made, or booted (and brought up to date first when Wine
  # was updated since), before any program of the job starts, its services
  # started here and their output in this log: a boot or an update that a
  # test started would race the tests beside it, and a service a test
  # started would hold the test's output open, and ctest would wait on it.
  # Without 32-bit Wine the boot's 32-bit half fails, which nothing here
  # needs.
  if [[ ! -d "$WINEPREFIX/drive_c/windows/system32" ]]; then
    progress "making the Wine prefix"
    wineboot -i || true
    [[ -d "$WINEPREFIX/drive_c/windows/system32" ]]
  else
    wineboot || true
  fi
}

# The Windows edition, cross-built with MinGW-w64 in build-windows and run
# under Wine: the portable layers' tests and the backend's own, uidemo.exe
# walked through in a console, and the ZIP package.
job_windows() {
  local dir="$PWD/build-windows"
  start_wine
  build "$dir" "${windows_options[@]}" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" -DQB_BUILD_TESTS=ON -DQB_BUILD_BENCHMARKS=ON
  run_ctest "$dir"
  progress "walking through uidemo.exe under Wine"
  tests/windows/walkthrough_under_wine.sh "$dir" 2>&1 | show '^-- |passed|FAILED'
  progress "making the ZIP package"
  rm -rf "$dir/packages"
  (cd "$dir" && cpack -G ZIP -B "$dir/packages")
  local zip=("$dir"/packages/*.zip)
  ((${#zip[@]} == 1))
  python3 -m zipfile -l "${zip[0]}" | tee "$dir/packages/contents.txt"
  for part in bin/uidemo.exe lib/libquarnelbrook_windows.a lib/libquarnelbrook_datelib.a \
    include/quarnelbrook/windows/windows_backend.h lib/cmake/Quarnelbrook/QuarnelbrookConfig.cmake \
    share/doc/libquarnelbrook-dev/windows.md share/doc/libquarnelbrook-dev/guide.md \
    share/quarnelbrook/mingw-w64.cmake; do
    grep -q "/$part " "$dir/packages/contents.txt" || { echo "the ZIP package lacks $part"; return 1; }
  done
  # Nothing a Windows adopter cannot use: manual pages, examples for a terminal.
  if grep -E "/share/man/|/examples/" "$dir/packages/contents.txt"; then
    echo "the ZIP package holds manual pages or the terminal's examples"
    return 1
  fi
  python3 -m zipfile -e "${zip[0]}" "$dir/packages/root"
  local root=("$dir"/packages/root/*)
  # Its pages lead only to pages it holds.
  local doc="${root[0]}/share/doc/libquarnelbrook-dev" link
  for link in $(grep -oh '](\([a-z_]*\.md\)' "$doc"/*.md | sed 's/^](//' | sort -u); do
    [[ -f "$doc/$link" ]] || { echo "a page of the ZIP package leads to $link, which it lacks"; return 1; }
    echo "page of the ZIP package: $link"
  done
  # A MinGW program of its own built against the unpacked package.
  progress "building a program against the ZIP package"
  cmake -S tests/windows/consumer -B "$dir/packages/consumer" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DQuarnelbrook_DIR="${root[0]}/lib/cmake/Quarnelbrook"
  cmake --build "$dir/packages/consumer"
  wine "$dir/packages/consumer/consumer_check.exe"
  # The guide's program as the usual way finds the unpacked package: its
  # place and the toolchain file it ships.
  build_guide_edition "$dir/packages/guide" cmake -DCMAKE_PREFIX_PATH="${root[0]}" \
    -DCMAKE_TOOLCHAIN_FILE="${root[0]}/share/quarnelbrook/mingw-w64.cmake"
  wine "$dir/packages/guide/build/visit_form_check.exe"
  progress "the guide's program in a console under Wine"
  tests/adopter/visit_check.sh wine "$dir/bin/console_probe.exe" "$dir/packages/guide/build/visit.exe"
}

# An optimised build, -O3 as CMake's Release has it, natively and with
# MinGW-w64: what GCC sees only once it inlines and unrolls fails the build
# too, and the unit tests run on the code it made, the MinGW ones under Wine
# as the Windows job runs them. Only what the unit tests need is built.
job_release() {
  local parts=(-DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=ON -DQB_BUILD_BENCHMARKS=OFF
               -DQB_BUILD_FUZZERS=OFF -DQB_BUILD_TOOLS=OFF)
  build build-release "${parts[@]}"
  run_ctest build-release -LE e2e
  start_wine
  build build-windows-release "${parts[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)"
  run_ctest build-windows-release
}

# ---------------------------------------------------------------------------
# The runner

log_dir="$PWD/build/logs"
beat_file="$log_dir/.beat"
names=()
results=()
times=()

# run_job <name> <function>: runs the job with its output in its log, a
# line every minute in which it printed nothing, and records the result.
run_job() {
  local name="$1" fn="$2" start=$SECONDS status=0
  local log="$log_dir/${fn#job_}.log"
  failed_tests="$log_dir/${fn#job_}.failed"
  rm -f "$failed_tests"
  if ((${#only_jobs[@]} > 0)) && [[ " ${only_jobs[*]} " != *" ${fn#job_} "* ]]; then
    return 0
  fi
  echo "=== $name"
  touch "$beat_file"
  (set -euo pipefail; "$fn") >"$log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if (($(date +%s) - $(stat -c %Y "$beat_file") >= 60)); then
      echo "    ... $name: $((SECONDS - start)) s" >&3
      touch "$beat_file"
    fi
  done
  wait "$pid" || status=$?
  names+=("$name")
  times+=("$((SECONDS - start))")
  if ((status == 0)); then
    results+=(passed)
    echo "    passed in $((SECONDS - start)) s"
  else
    results+=(failed)
    echo "    FAILED in $((SECONDS - start)) s (exit $status)"
    report_failure "$log" "$failed_tests"
    if [[ -s "$failed_tests" ]]; then cat "$failed_tests" >>"$log_dir/failed-tests"; fi
  fi
}

install_missing
mkdir -p "$log_dir"
rm -f "$log_dir/failed-tests"
exec 3>&1

if [[ "$mode" == web ]]; then
  port="${QB_WEB_PORT:-8080}"
  # A port taken is told before the build, not after it.
  python3 scripts/serve_web.py --check "$port" || exit 1
  build_wasm uidemo >"$log_dir/web.log" 2>&1 ||
    { tail -n 30 "$log_dir/web.log"; exit 1; }
  exec python3 scripts/serve_web.py "$port" build-wasm/web   # gzip where the browser takes it
fi

if [[ "$mode" == windows ]]; then
  cmake -S . -B build-windows -G Ninja "${windows_options[@]}" \
    -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCHMARKS=OFF \
    >"$log_dir/windows-build.log" 2>&1 &&
    cmake --build build-windows -j "$jobs_cpu" --target uidemo >>"$log_dir/windows-build.log" 2>&1 ||
    { tail -n 30 "$log_dir/windows-build.log"; exit 1; }
  echo "built build-windows/bin/uidemo.exe (run it in a Windows console, or: wine build-windows/bin/uidemo.exe)"
  exit 0
fi

if [[ "$mode" == run ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_BUILD_TESTS=OFF \
    -DQB_BUILD_BENCHMARKS=OFF -DQB_BUILD_FUZZERS=OFF -DQB_BUILD_TOOLS=OFF >/dev/null
  cmake --build build -j "$jobs_cpu" --target uidemo
  exec build/bin/uidemo
fi

ensure_comma_locale
total_start=$SECONDS

run_job "build (g++)" job_build
run_job "tests (g++)" job_unit
run_job "tests (g++, ASan+UBSan)" job_sanitizers
run_job "tests (clang)" job_clang
run_job "strict POSIX, not Linux (terminal/)" job_strict_posix
run_job "a platform in one folder (the sample)" job_sample_platform
run_job "installed libraries and example" job_installed_example
run_job "Debian packages" job_debian_packages
run_job "soak (a million random keys)" job_soak
run_job "fuzzing (libFuzzer, ${QB_FUZZ_SECONDS:-60} s a target)" job_fuzz
run_job "tests (WebAssembly, under Node)" job_wasm_tests
run_job "browser edition (headless Chromium)" job_browser
run_job "Windows edition (MinGW-w64, under Wine)" job_windows
run_job "optimised build (-O3: g++, MinGW-w64)" job_release

passed=0
failed=0
echo
printf '%-44s %-7s %6s\n' job result time
for i in "${!names[@]}"; do
  printf '%-44s %-7s %4d s\n' "${names[$i]}" "${results[$i]}" "${times[$i]}"
  if [[ "${results[$i]}" == passed ]]; then ((passed += 1)); else ((failed += 1)); fi
done
printf '%-44s %-7s %4d s\n' "all" "" "$((SECONDS - total_start))"
if [[ -s "$log_dir/failed-tests" ]]; then
  echo "failed tests:"
  sed 's/^/  /' "$log_dir/failed-tests"
fi
echo "$passed passed, $failed failed"
((failed == 0))
