#!/usr/bin/env bash
# Takes the screenshots of the user guide: starts the window under Xvfb in each language,
# clicks through both workflows and their dialogs with xdotool and captures the screen.
#   scripts/guide_screenshots.sh [OUTDIR] [--all]
# OUTDIR defaults to doc/guide/images (the guide's pictures: main window, both workflows,
# a finished run). GUIDE_LANGUAGES="de" limits the tour to the languages named. --all also keeps every dialog (file dialogs, questions, messages, the
# password prompt, the language menu, the update pop-up), each as the whole screen.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${1:-$ROOT/doc/guide/images}"
ALL=0
for a in "$@"; do [ "$a" = "--all" ] && ALL=1; done
BIN="${RASTELLE_BIN:-$ROOT/build/bin/rastelle}"
[ -x "$BIN" ] || { echo "guide_screenshots: build the window first (./x build)" >&2; exit 1; }
mkdir -p "$OUT"

WORK="$(mktemp -d)"
DISPLAY_NO=":$((90 + RANDOM % 9))"
cleanup() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "${HTTP_PID:-}" ] && kill "$HTTP_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb "$DISPLAY_NO" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY="$DISPLAY_NO"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# What the tour works with: the example PDF, a protected copy, three pictures.
mkdir -p "$WORK/files/pictures"
cp "$ROOT/examples/sample.pdf" "$WORK/files/report.pdf"
qpdf --encrypt secret secret 256 -- "$WORK/files/report.pdf" "$WORK/files/protected.pdf"
convert -size 800x600 gradient:'#FF9915-#2B2B2B' "$WORK/files/pictures/sunset.png"
convert -size 600x800 plasma:fractal -seed 7 "$WORK/files/pictures/plasma.jpg" 2>/dev/null ||
  convert -size 600x800 gradient:'#3366CC-#FFFFFF' "$WORK/files/pictures/plasma.jpg"
convert -size 640x480 pattern:checkerboard "$WORK/files/pictures/chess.png"

# An update file that names a newer version, served on the loopback interface.
mkdir -p "$WORK/site"
printf '[general]\n[data full]\nversion=9.999\nsize=  3000\n' > "$WORK/site/update.ini"
PORT=$((20000 + RANDOM % 20000))
(cd "$WORK/site" && exec python3 -m http.server "$PORT" --bind 127.0.0.1 >/dev/null 2>&1) &
HTTP_PID=$!
# The window asks once, at start: the server must answer before then.
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$PORT/update.ini" >/dev/null && break; sleep 0.1; done

pause() { sleep "${1:-0.6}"; }
click() { xdotool mousemove "$((WX + $1))" "$((WY + $2))" click 1; pause; }
shot() { # NAME [screen]: the window, or the whole screen with its dialogs
  if [ "${2:-}" = screen ]; then
    pause 1.5  # a dialog may take a moment to appear
    if [ $ALL -eq 1 ]; then import -window root "$OUT/$LANG_CODE-$1.png"; fi
  else
    import -window root -crop "800x600+$WX+$WY" +repage "$OUT/$LANG_CODE-$1.png"
  fi
}
typein() { xdotool type --delay 5 "$1"; pause 0.3; }
# Without a window manager nobody hands the keyboard to a new dialog: the newest window
# of the application gets it.
focusdialog() {
  local top
  top=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | sort -n | tail -1)
  [ -n "$top" ] && xdotool windowfocus --sync "$top" 2>/dev/null || true
  pause 0.3
}

tour() {
  LANG_CODE=$1
  export HOME="$WORK/home-$LANG_CODE" XDG_CONFIG_HOME="$WORK/home-$LANG_CODE/.config"
  mkdir -p "$XDG_CONFIG_HOME/Norvek"
  printf '[General]\nLanguage=%s\nOutputDir=%s/\n' "$LANG_CODE" "$WORK/out-$LANG_CODE" > "$XDG_CONFIG_HOME/Norvek/Rastelle.ini"
  RASTELLE_UPDATE_URL="http://127.0.0.1:$PORT/" "$BIN" >/dev/null 2>&1 &
  APP_PID=$!
  local win=""
  for _ in $(seq 100); do win=$(xdotool search --name '^Rastelle$' 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.1; done
  pause 1.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  WX=$X WY=$Y
  shot main
  click 705 13; shot language-menu screen; xdotool key Escape; pause

  # PDF pages as images.
  click 213 348
  click 157 508; shot dialog-open-pdf screen
  focusdialog; typein "$WORK/files/report.pdf"; xdotool key Return; pause 1.5
  shot pdf-to-image
  click 557 490; pause 1; shot result
  click 288 331; click 25 331                    # a page turn takes the overlay away
  click 557 490; shot dialog-overwrite screen    # page 1 exists now
  focusdialog; xdotool key Escape; pause
  click 546 278; focusdialog; xdotool key Down Return; pause  # all pages
  click 557 490; shot dialog-overwrite-all screen
  for _ in 1 2; do focusdialog; xdotool key Escape; pause; done
  pause 2; click 288 331                         # the finished run's overlay goes
  click 748 418; shot dialog-browse-folder screen; focusdialog; xdotool key Escape; pause
  click 456 418; focusdialog; xdotool key ctrl+a; typein "Bilder"
  click 557 490; shot dialog-invalid-folder screen; focusdialog; xdotool key Escape; pause
  click 157 508; focusdialog; typein "$WORK/files/protected.pdf"; xdotool key Return; pause 1
  shot dialog-password screen
  focusdialog; typein "wrong"; xdotool key Return; pause 1; shot dialog-password-wrong screen
  focusdialog; typein "secret"; xdotool key Return; pause 1.5

  # Images as PDF.
  click 658 90
  click 587 348
  click 154 509; shot dialog-open-images screen
  focusdialog; typein "$WORK/files/pictures"; xdotool key Return; pause 1
  typein '"sunset.png" "plasma.jpg" "chess.png"'; xdotool key Return; pause 1.5
  click 456 418; focusdialog; xdotool key ctrl+a; typein "$WORK/out-$LANG_CODE/album"
  shot images-to-pdf
  click 747 418; shot dialog-save-pdf screen; focusdialog; xdotool key Escape; pause
  click 557 490; pause 1.5; shot images-result
  click 154 509; focusdialog; xdotool key Escape; pause       # adding hides the result
  click 456 418; focusdialog; xdotool key ctrl+a; typein "album.pdf"
  click 557 490; shot dialog-invalid-target screen; focusdialog; xdotool key Escape; pause

  # The update notice and its pop-up.
  click 133 585; pause 1; shot update-popup screen

  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=""
}

for lang in ${GUIDE_LANGUAGES:-de en}; do tour "$lang"; done
echo "guide_screenshots: pictures in $OUT"
