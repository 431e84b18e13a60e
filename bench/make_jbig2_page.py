"""A JBIG2 text page for bilevel_bench: the symbol dictionary and text region of a small
stream, repeated in a grid over a 2480 x 3508 page, plus a PDF that shows it."""
import struct
import sys

src, out = sys.argv[1], sys.argv[2]
data = open(src, 'rb').read()
segs = []
p = 0
while p < len(data):
    num, flags, ref = struct.unpack('>IBB', data[p:p + 6])
    count = ref >> 5
    refs = list(data[p + 6:p + 6 + count])
    q = p + 6 + count + 1
    length = struct.unpack('>I', data[q:q + 4])[0]
    segs.append((flags & 0x3F, refs, data[q + 4:q + 4 + length]))
    p = q + 4 + length

W, H = 2480, 3508
def seg(number, typ, refs, body):
    return (struct.pack('>IBB', number, typ, len(refs) << 5) + bytes(refs) + b'\x01' +
            struct.pack('>I', len(body)) + body)

stream = seg(0, 48, [], struct.pack('>IIIIBH', W, H, 0, 0, 0, 0))
number = 1
dict_body = next(b for t, r, b in segs if t == 0)
region = next((t, b) for t, r, b in segs if t in (4, 6, 7))
for gy in range(0, H - 399, 400):
    for gx in range(0, W - 398, 400):
        stream += seg(number, 0, [], dict_body)
        body = bytearray(region[1])
        struct.pack_into('>ii', body, 8, gx, gy)
        stream += seg(number + 1, region[0], [number], bytes(body))
        number += 2
stream += seg(number, 49, [], b'')
open(out + '/a4_text.jb2', 'wb').write(stream)

objs = [b'<< /Type /Catalog /Pages 2 0 R >>',
        b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
        b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im 5 0 R >> >> /Contents 4 0 R >>']
content = b'q 595 0 0 842 0 0 cm /Im Do Q'
objs.append(b'<< /Length %d >>\nstream\n' % len(content) + content + b'\nendstream')
objs.append(b'<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 1 '
            b'/Filter /JBIG2Decode /Length %d >>\nstream\n' % (W, H, len(stream)) + stream + b'\nendstream')
pdf = b'%PDF-1.5\n'
offsets = []
for i, o in enumerate(objs, 1):
    offsets.append(len(pdf))
    pdf += b'%d 0 obj\n' % i + o + b'\nendobj\n'
xref = len(pdf)
pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objs) + 1)
for off in offsets:
    pdf += b'%010d 00000 n \n' % off
pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objs) + 1, xref)
open(out + '/a4_text.pdf', 'wb').write(pdf)
