"""Two pages for timing image and pattern drawing with ./x bench DIR: the photo of
make_photo_pdf.sh drawn three times on one page (the same image met again), and a tiling
pattern of a 150-point cell filled in 2000 small squares.
Usage: make_image_pages.py DIR (DIR holds photo-4000x3000.pdf; the pages are written there)."""
import os
import re
import sys

folder = sys.argv[1]
raw = open(os.path.join(folder, 'photo-4000x3000.pdf'), 'rb').read()
m = re.search(rb'/Filter\s*/DCTDecode.*?stream\r?\n', raw, re.S)
length = int(re.search(rb'/Length\s+(\d+)', raw[raw.rfind(b'<<', 0, m.start()):m.end()]).group(1))
jpeg = raw[m.end():m.end() + length]


def write_pdf(objects, path):
    out = bytearray(b'%PDF-1.4\n')
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b'%d 0 obj\n' % (i + 1) + body + b'\nendobj\n'
    xref = len(out)
    out += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    for o in offsets:
        out += b'%010d 00000 n \n' % o
    out += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
    open(path, 'wb').write(out)


def stream(d, data):
    return b'<< ' + d + b' /Length %d >>\nstream\n' % len(data) + data + b'\nendstream'


def page(content, resources, *more):
    return [b'<< /Type /Catalog /Pages 2 0 R >>', b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
            b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 4 0 R /Resources ' + resources + b' >>',
            stream(b'', content)] + list(more)


write_pdf(page(b'q 842 0 0 595 0 0 cm /Im Do Q q 421 0 0 297 0 0 cm /Im Do Q q 421 0 0 297 421 298 cm /Im Do Q',
               b'<< /XObject << /Im 5 0 R >> >>',
               stream(b'/Type /XObject /Subtype /Image /Width 4000 /Height 3000 /ColorSpace /DeviceRGB '
                      b'/BitsPerComponent 8 /Filter /DCTDecode', jpeg)),
          os.path.join(folder, 'photo-thrice.pdf'))
squares = b' '.join(b'%d %d 20 20 re f' % ((i * 37) % 800, (i * 53) % 560) for i in range(2000))
cell = b'1 0 0 rg 0 0 75 75 re f 0 0 1 rg 75 75 75 75 re f 0 g 10 w 0 0 m 150 150 l S'
write_pdf(page(b'/Pattern cs /P scn ' + squares, b'<< /Pattern << /P 5 0 R >> >>',
               stream(b'/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 150 150] /XStep 150 /YStep 150 '
                      b'/Resources << >>', cell)),
          os.path.join(folder, 'tiles-2000.pdf'))
print('pages in', folder)
