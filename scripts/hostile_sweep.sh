#!/usr/bin/env bash
# Runs rastelle-cli over the crafted hostile PDFs (corpus/hostile): `info` and `convert`
# of each file must end within 10 s of CPU and 1.5 GiB, with exit 0 or an honest error
# (exit 2-4 with a message), and a failed convert must leave no file behind.
#   scripts/hostile_sweep.sh [--sanitized] [CLI] [DIR]
# --sanitized: a sanitizer build; its memory and speed are not the product's, so only the
# exit status, the files left and the absence of sanitizer reports are judged (and it gets
# ten times the time).
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitized=0
if [ "${1:-}" = "--sanitized" ]; then sanitized=1; shift; fi
CLI="${1:-$ROOT/build/bin/rastelle-cli}"
DIR="${2:-$ROOT/../shared/corpus/hostile}"
[ -x "$CLI" ] || { echo "hostile sweep: no $CLI" >&2; exit 2; }
[ -d "$DIR" ] || { echo "hostile sweep: no corpus at $DIR, skipped"; exit 0; }

MAX_CPU=10
MAX_KB=$((1536 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

judge() { # NAME COMMAND-NAME OUTDIR
  local name=$1 what=$2 out=$3 rc cpu kb
  rc=$(cat "$work/rc")
  read -r cpu kb < "$work/usage"
  local verdict=""
  case $rc in
    0) ;;
    2|3|4) [ -s "$work/err" ] || verdict="exit $rc without a message" ;;
    *) verdict="exit $rc" ;;
  esac
  if [ $sanitized -eq 1 ]; then
    grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$work/err" && verdict="$verdict sanitizer report"
  else
    awk -v c="$cpu" -v m=$MAX_CPU 'BEGIN { exit !(c > m) }' && verdict="$verdict ${cpu}s of CPU"
    [ "$kb" -gt $MAX_KB ] && verdict="$verdict $((kb / 1024)) MiB"
  fi
  if [ -n "$out" ] && [ "$rc" != 0 ] && [ -n "$(ls -A "$out")" ]; then verdict="$verdict files left: $(ls -A "$out" | tr '\n' ' ')"; fi
  printf '%-40s %-8s exit %-3s %6ss %6s MiB  %s\n' "$name" "$what" "$rc" "$cpu" "$((kb / 1024))" \
    "${verdict:-ok}$( [ "$rc" != 0 ] && echo " ($(head -c 150 "$work/err" | tr '\n' ' '))")"
  [ -z "$verdict" ] || failures=$((failures + 1))
}

run() { # ARGS...
  local limit=(prlimit --as=$((2 << 30))) seconds=30
  [ $sanitized -eq 1 ] && limit=() seconds=300
  /usr/bin/time -f "%U %S %M" -o "$work/time" "${limit[@]}" timeout $seconds "$CLI" "$@" >"$work/out" 2>"$work/err"
  echo $? > "$work/rc"
  # user + system seconds, peak resident kilobytes
  awk 'END { printf "%.2f %d\n", $1 + $2, $3 }' "$work/time" > "$work/usage"
}

for pdf in "$DIR"/*.pdf; do
  name=$(basename "$pdf")
  run info "$pdf"
  judge "$name" info ""
  out="$work/out_${name%.pdf}"
  mkdir -p "$out"
  run convert "$pdf" -o "$out"
  judge "$name" convert "$out"
done
if [ $failures -gt 0 ]; then
  echo "hostile sweep: $failures failures"
  exit 1
fi
echo "hostile sweep: all files ended as they should"
