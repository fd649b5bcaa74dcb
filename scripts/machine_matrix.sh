#!/usr/bin/env bash
# Runs the whole test command (`scripts/setup.sh test`) on fresh clones of
# this commit, once for each kind of machine named, and writes a table of
# the time of every job on each.
#
#   scripts/machine_matrix.sh [CELL...]     (the list below when none is named)
#
# A cell is one or more of these, joined by "+" (de+umask077):
#   plain       the machine as it is
#   noto        fonts-noto-mono installed: its fonts, unpacked from Debian's
#               package into the font folder of the cell's own home, where
#               fontconfig finds them as it finds the system's (Noto Sans
#               Mono then comes before DejaVu Sans Mono as the monospace font)
#   lang-unset  no LANG, LC_ALL or LANGUAGE
#   c-utf8      LANG=C.UTF-8
#   de          LANG=de_DE.UTF-8 (made with localedef when missing)
#   umask077    umask 077
#   root        as root (through sudo when not root)
#   user        as QB_MATRIX_USER, an ordinary user with sudo (the one who
#               ran sudo, or the one running this, by default)
#   two-cores   on 2 cores only (taskset -c 0,1)
#
# Each cell gets a clone of HEAD of its own and a home of its own, under
# QB_MATRIX_DIR (/tmp/qb-matrix), and an environment of nothing but PATH,
# HOME, USER and its locale: no TERM, no DISPLAY, no variable of the shell
# that started it but QB_FUZZ_SECONDS and QB_JOBS. Its output is kept in
# <cell>.log there, the table in summary.md. Exits non-zero when any cell
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."

cells=("$@")
((${#cells[@]} > 0)) || cells=(plain noto lang-unset c-utf8 de+umask077 root user two-cores)
matrix="${QB_MATRIX_DIR:-/tmp/qb-matrix}"
user="${QB_MATRIX_USER:-${SUDO_USER:-$(id -un)}}"
mkdir -p "$matrix"
chmod 755 "$matrix"
as_root=()
((EUID != 0)) && as_root=(sudo)

# The clones come from a bundle of HEAD, which any user can read.
git bundle create "$matrix/source.bundle" HEAD 2>/dev/null
chmod 644 "$matrix/source.bundle"
commit="$(git rev-parse --short HEAD)"

# The Noto fonts, once, from Debian's package.
noto_fonts() {
  local dir="$matrix/fonts-noto-mono"
  if [[ ! -d "$dir/usr/share/fonts" ]]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get download fonts-noto-mono >/dev/null 2>&1 && dpkg-deb -x fonts-noto-mono_*.deb .)
    chmod -R a+rX "$dir"
  fi
  echo "$dir/usr/share/fonts/truetype/noto"
}

run_cell() {   # run_cell <cell>; its table lines in $matrix/<cell>.table
  local cell="$1" part
  local dir="$matrix/$cell" run_as=() prefix=() umask_value=022 noto="" language="${LANG:-}"
  local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [[ -n "${QB_FUZZ_SECONDS:-}" ]] && environment+=("QB_FUZZ_SECONDS=$QB_FUZZ_SECONDS")
  [[ -n "${QB_JOBS:-}" ]] && environment+=("QB_JOBS=$QB_JOBS")
  local who
  who="$(id -un)"
  IFS=+ read -ra parts <<<"$cell"
  for part in "${parts[@]}"; do
    case "$part" in
      plain) ;;
      noto) noto="$(noto_fonts)" ;;
      lang-unset) language="" ;;
      c-utf8) language=C.UTF-8 ;;
      de)
        locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' ||
          "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
        language=de_DE.UTF-8
        ;;
      umask077) umask_value=077 ;;
      root) who=root ;;
      user) who="$user" ;;
      two-cores) prefix=(taskset -c "0,1") ;;
      *) echo "unknown cell part: $part" >&2; return 2 ;;
    esac
  done
  if [[ "$who" == root && $EUID -ne 0 ]] || [[ "$who" != root && "$who" != "$(id -un)" ]]; then
    run_as=(sudo -u "$who")
  fi
  local home="$dir/home"
  environment+=("HOME=$home" "USER=$who" "LOGNAME=$who")
  [[ -n "$language" ]] && environment+=("LANG=$language")
  "${as_root[@]}" rm -rf "$dir"
  mkdir -p "$dir"
  [[ ${#run_as[@]} -gt 0 && "$who" != root ]] && "${as_root[@]}" chown "$who" "$dir"
  echo "=== $cell: as $who, umask $umask_value, ${prefix[*]:-all cores}, LANG=${language:-(unset)}${noto:+, Noto Sans Mono}"
  local start=$SECONDS status=0
  # shellcheck disable=SC2016
  "${run_as[@]}" env -i "${environment[@]}" NOTO="$noto" UMASK="$umask_value" DIR="$dir" \
    "${prefix[@]}" bash -c '
      set -e
      umask "$UMASK"
      mkdir -p "$HOME"
      if [[ -n "$NOTO" ]]; then mkdir -p "$HOME/.local/share/fonts"; cp "$NOTO"/*.ttf "$HOME/.local/share/fonts/"; fi
      fc-match monospace
      git -c advice.detachedHead=false clone -q "$0" "$DIR/source"
      cd "$DIR/source"
      exec scripts/setup.sh test' "$matrix/source.bundle" >"$matrix/$cell.log" 2>&1 || status=$?
  local seconds=$((SECONDS - start))
  sed -n '/^job  *result  *time$/,/^all /p' "$matrix/$cell.log" | sed '1d' >"$matrix/$cell.table"
  echo "    $( ((status == 0)) && echo passed || echo "FAILED (exit $status)") in $((seconds / 60)) min $((seconds % 60)) s; $(tail -n 1 "$matrix/$cell.log")"
  return "$status"
}

failed=0
for cell in "${cells[@]}"; do
  run_cell "$cell" || failed=$((failed + 1))
done

# One row a job, one column a cell: each job's time, and "FAILED" where it failed.
{
  echo "Commit $commit on $(nproc) cores, $(date -u +%Y-%m-%d)."
  echo
  printf '| job |'
  printf ' %s |' "${cells[@]}"
  echo
  printf '|---|'
  printf -- '---:|%.0s' "${cells[@]}"
  echo
  tables=()
  for cell in "${cells[@]}"; do tables+=("$matrix/$cell.table"); done
  awk '
    FNR == 1 { column++ }
    {
      name = substr($0, 1, 44)
      sub(/ +$/, "", name)
      n = split(substr($0, 46), field, " ")
      value = n == 3 ? (field[1] == "failed" ? "FAILED " : "") field[2] " s" : field[1] " s"
      if (!(name in seen)) { seen[name] = ++rows; order[rows] = name }
      cell[name, column] = value
    }
    END {
      for (r = 1; r <= rows; r++) {
        line = "| " order[r] " |"
        for (c = 1; c <= column; c++) line = line " " cell[order[r], c] " |"
        print line
      }
    }' "${tables[@]}"
} >"$matrix/summary.md"
cat "$matrix/summary.md"
((failed == 0))
