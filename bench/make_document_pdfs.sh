#!/usr/bin/env bash
# Makes the whole-document benchmark inputs: a 100-page text document (the corpus's
# four-page pdflatex document repeated by qpdf) and a 50-page scanned document (those
# pages rendered by Ghostscript as 200 dpi greyscale JPEGs, wrapped by img2pdf as a
# scanner would write them). Usage: make_document_pdfs.sh [OUTDIR] (default build/bench/documents).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/bench/documents}
CORPUS=${CORPUS:-$ROOT/../shared/corpus}
SRC="$CORPUS/public/004-pdflatex-4-pages/pdflatex-4-pages.pdf"
mkdir -p "$OUT"
if [ ! -f "$OUT/text-100-pages.pdf" ]; then
  args=()
  for _ in $(seq 25); do args+=("$SRC"); done
  qpdf --empty --pages "${args[@]}" -- "$OUT/text-100-pages.pdf"
fi
if [ ! -f "$OUT/scanned-50-pages.pdf" ]; then
  TMP=$(mktemp -d)
  trap 'rm -rf "$TMP"' EXIT
  gs -q -sDEVICE=jpeggray -r200 -dJPEGQ=75 -o "$TMP/page-%d.jpg" "$SRC"
  pages=()
  for i in $(seq 0 49); do pages+=("$TMP/page-$((i % 4 + 1)).jpg"); done
  img2pdf -o "$OUT/scanned-50-pages.pdf" "${pages[@]}"
fi
echo "documents in $OUT"
