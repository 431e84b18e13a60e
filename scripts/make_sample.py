#!/usr/bin/env python3
"""Writes examples/sample.pdf: two pages of vector drawing and standard-font text."""
import os
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

page1 = b"""
0.95 0.6 0.08 rg 72 620 468 100 re f
1 1 1 rg BT /F1 36 Tf 96 655 Td (Rastelle) Tj ET
0 0 0 rg BT /F1 14 Tf 72 580 Td (PDF pages to pictures, pictures to PDF.) Tj ET
BT /F2 11 Tf 72 556 Td 14 TL (Rendered by our own engine: parser, filters, fonts, images.) Tj T* (Page 1 of 2.) Tj ET
0.2 0.4 0.8 RG 4 w 1 J 1 j 100 300 m 200 500 l 300 300 l 400 500 l 500 300 l S
0.1 0.6 0.3 rg 306 260 m 406 260 456 220 456 180 c 456 140 406 110 306 110 c h f
[6 3] 0 d 0.5 g 2 w 72 100 468 400 re S
"""
page2 = b"""
q 1 0 0 1 306 396 cm
0 1 0 rg 0 0 m 150 0 l 75 130 l h f
1 0 0 rg -150 0 m 0 0 l -75 130 l h f
0 0 1 rg -75 -130 m 75 -130 l 0 0 l h f
Q
0 0 0 rg BT /F3 16 Tf 72 720 Td (Page 2: colour and nesting) Tj ET
"""


def build():
    objs = []

    def add(body):
        objs.append(body)
        return len(objs)

    catalog = add(None)
    pages = add(None)
    f1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
    f2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>")
    f3 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>")
    res = b"<< /Font << /F1 %d 0 R /F2 %d 0 R /F3 %d 0 R >> >>" % (f1, f2, f3)
    kids = []
    for content in (page1, page2):
        data = zlib.compress(content, 9)
        c = add(b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources %s /Contents %d 0 R >>"
                        % (pages, res, c)))
    objs[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objs[pages - 1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
        b" ".join(b"%d 0 R" % k for k in kids), len(kids))

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, body in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, catalog, xref)
    return bytes(out)


if __name__ == "__main__":
    path = os.path.join(ROOT, "examples", "sample.pdf")
    with open(path, "wb") as f:
        f.write(build())
    print(path)
