#!/usr/bin/env bash
# Makes the input of the large-photo page benchmark: a 4000 × 3000 photo-like JPEG (smooth
# gradients under thousands of soft-edged coloured discs, so the entropy coder has work as
# in a real photo), drawn by Ghostscript's jpeg device and wrapped by img2pdf into a
# one-page PDF. Usage: make_photo_pdf.sh [OUTDIR] (default build/bench/pdfs).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/bench/pdfs}
mkdir -p "$OUT"
PS=$(mktemp --suffix=.ps)
trap 'rm -f "$PS"' EXIT
cat > "$PS" <<'PSEOF'
%!PS
/W 4000 def /H 3000 def
<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 W H]
   /Function << /FunctionType 2 /Domain [0 1] /C0 [0.15 0.35 0.6] /C1 [0.95 0.75 0.4] /N 1 >> >> shfill
12345 srand
/r { rand 1000 mod 1000 div } def
1 1 6000 {
  pop
  r W mul r H mul r 60 mul 4 add
  3 copy 0 360 arc closepath
  r r r setrgbcolor fill pop pop pop
} for
1 1 40000 {
  pop
  r W mul r H mul 1.5 0 360 arc closepath r setgray fill
} for
showpage
PSEOF
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -dJPEGQ=85 -r72 -g4000x3000 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
   -sOutputFile="$OUT/photo-4000x3000.jpg" "$PS"
# 4000 pixels over 11.7 inches: an A4-wide page.
img2pdf --imgsize 342dpi -o "$OUT/photo-4000x3000.pdf" "$OUT/photo-4000x3000.jpg"
rm -f "$OUT/photo-4000x3000.jpg"
echo "photo page in $OUT/photo-4000x3000.pdf"
