#!/usr/bin/env bash
# Makes the inputs of bilevel_bench: a 300 dpi A4 page coded with CCITT Group 4 (a text
# page of the corpus rendered by Ghostscript's tiffg4 device, wrapped by img2pdf) and a
# JBIG2 text page (the symbol dictionary and text region of a corpus stream repeated over
# an A4 page at 300 dpi), each as the raw stream and as a one-page PDF for mutool.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/bench/data}
CORPUS=${CORPUS:-$ROOT/../shared/corpus}
mkdir -p "$OUT"
SRC="$CORPUS/public/004-pdflatex-4-pages/pdflatex-4-pages.pdf"
gs -q -sDEVICE=tiffg4 -r300 -sPAPERSIZE=a4 -dFIXEDMEDIA -dPDFFitPage -dFirstPage=1 -dLastPage=1 \
   -o "$OUT/a4_g4.tif" "$SRC"
img2pdf -o "$OUT/a4_g4.pdf" "$OUT/a4_g4.tif"
obj=$(pdfimages -list "$OUT/a4_g4.pdf" | awk 'NR>2{print $11; exit}')
qpdf --show-object="$obj" --raw-stream-data "$OUT/a4_g4.pdf" > "$OUT/a4_g4.fax"
qpdf --show-object="$obj" "$OUT/a4_g4.pdf" | grep -o '/Width [0-9]*\|/Height [0-9]*' | tr '\n' ' ' > "$OUT/a4_g4.size"
python3 "$ROOT/bench/make_jbig2_page.py" "$ROOT/tests/pdf/codecs/fixtures/jbig2/corpus/bitmap-symbol-textrefine.jb2" "$OUT"
echo "bench data in $OUT"
