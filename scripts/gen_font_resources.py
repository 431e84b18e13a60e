#!/usr/bin/env python3
"""Regenerates the font subsystem's built-in data from published sources on a Debian machine.

Outputs (both committed, so that builds never depend on these packages):
  pdf/fonts/resources/font_resources.bin  zlib-compressed resources, looked up by id
  pdf/fonts/PDFFontTablesData.cpp         encoding tables, core-14 widths, small constant tables

Sources:
  poppler-data     /usr/share/poppler/cMap/*/NAME          Adobe's predefined CMaps
                   /usr/share/poppler/cidToUnicode/*       CID -> Unicode of the four collections
  ghostscript      Resource/Init/gs_agl.ps                 the Adobe Glyph List
                   `gs` itself, to print its encoding vectors
  fonts-urw-base35 /usr/share/fonts/type1/urw-base35/*.afm metric-compatible core-14 widths
                   /usr/share/fonts/opentype/urw-base35/D050000L.otf  the dingbats font
  xfonts-encodings /usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz  Adobe's
                   ZapfDingbats code -> Unicode table

Usage: scripts/gen_font_resources.py [REPO_ROOT]
"""
import glob
import gzip
import os
import struct
import subprocess
import sys
import zlib

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
POPPLER = '/usr/share/poppler'
URW = '/usr/share/fonts/type1/urw-base35'

# The 165 predefined CMaps; resource id = 11000 + 1-based position.
CMAP_NAMES = """
78-EUC-H 78-EUC-V 78-H 78-RKSJ-H 78-RKSJ-V 78-V 78ms-RKSJ-H 78ms-RKSJ-V 83pv-RKSJ-H 90ms-RKSJ-H
90ms-RKSJ-V 90msp-RKSJ-H 90msp-RKSJ-V 90pv-RKSJ-H 90pv-RKSJ-V Add-H Add-RKSJ-H Add-RKSJ-V Add-V
Adobe-CNS1-0 Adobe-CNS1-1 Adobe-CNS1-2 Adobe-CNS1-3 Adobe-CNS1-4 Adobe-CNS1-5 Adobe-CNS1-6
Adobe-GB1-0 Adobe-GB1-1 Adobe-GB1-2 Adobe-GB1-3 Adobe-GB1-4 Adobe-GB1-5
Adobe-Japan1-0 Adobe-Japan1-1 Adobe-Japan1-2 Adobe-Japan1-3 Adobe-Japan1-4 Adobe-Japan1-5 Adobe-Japan1-6
Adobe-Korea1-0 Adobe-Korea1-1 Adobe-Korea1-2 B5-H B5-V B5pc-H B5pc-V CNS-EUC-H CNS-EUC-V CNS1-H CNS1-V
CNS2-H CNS2-V ETen-B5-H ETen-B5-V ETenms-B5-H ETenms-B5-V ETHK-B5-H ETHK-B5-V EUC-H EUC-V Ext-H
Ext-RKSJ-H Ext-RKSJ-V Ext-V GB-EUC-H GB-EUC-V GB-H GB-V GBK-EUC-H GBK-EUC-V GBK2K-H GBK2K-V GBKp-EUC-H
GBKp-EUC-V GBpc-EUC-H GBpc-EUC-V GBT-EUC-H GBT-EUC-V GBT-H GBT-V GBTpc-EUC-H GBTpc-EUC-V H Hankaku
Hiragana HKdla-B5-H HKdla-B5-V HKdlb-B5-H HKdlb-B5-V HKgccs-B5-H HKgccs-B5-V HKm314-B5-H HKm314-B5-V
HKm471-B5-H HKm471-B5-V HKscs-B5-H HKscs-B5-V Identity-H Identity-V Katakana KSC-EUC-H KSC-EUC-V KSC-H
KSC-Johab-H KSC-Johab-V KSC-V KSCms-UHC-H KSCms-UHC-HW-H KSCms-UHC-HW-V KSCms-UHC-V KSCpc-EUC-H
KSCpc-EUC-V NWP-H NWP-V RKSJ-H RKSJ-V Roman UniCNS-UCS2-H UniCNS-UCS2-V UniCNS-UTF16-H UniCNS-UTF16-V
UniCNS-UTF32-H UniCNS-UTF32-V UniCNS-UTF8-H UniCNS-UTF8-V UniGB-UCS2-H UniGB-UCS2-V UniGB-UTF16-H
UniGB-UTF16-V UniGB-UTF32-H UniGB-UTF8-H UniGB-UTF8-V UniJIS-UCS2-H UniJIS-UCS2-HW-H UniJIS-UCS2-HW-V
UniJIS-UCS2-V UniJIS-UTF16-H UniJIS-UTF16-V UniJIS-UTF32-H UniJIS-UTF32-V UniJIS-UTF8-H UniJIS-UTF8-V
UniJIS2004-UTF16-H UniJIS2004-UTF16-V UniJIS2004-UTF32-H UniJIS2004-UTF32-V UniJIS2004-UTF8-H
UniJIS2004-UTF8-V UniJISPro-UCS2-HW-V UniJISPro-UCS2-V UniJISPro-UTF8-V UniJISX0213-UTF32-H
UniJISX0213-UTF32-V UniJISX02132004-UTF32-H UniJISX02132004-UTF32-V UniKS-UCS2-H UniKS-UCS2-V
UniKS-UTF16-H UniKS-UTF16-V UniKS-UTF32-H UniKS-UTF32-V UniKS-UTF8-H UniKS-UTF8-V V WP-Symbol
""".split()
assert len(CMAP_NAMES) == 165

CID_TABLES = [(11932, 'Adobe-Japan1'), (11936, 'Adobe-GB1'), (11949, 'Adobe-Korea1'), (11950, 'Adobe-CNS1')]
GLYPH_LIST_ID = 15902
DINGBATS_FONT_ID = 15903
DINGBATS_FONT = '/usr/share/fonts/opentype/urw-base35/D050000L.otf'
DINGBATS_UNICODE = '/usr/share/fonts/X11/encodings/adobe-dingbats.enc.gz'


def find_cmap(name):
    hits = [p for p in glob.glob(os.path.join(POPPLER, 'cMap', '*', name)) + [os.path.join(POPPLER, 'cMap', name)]
            if os.path.isfile(p)]
    if not hits:
        sys.exit('missing CMap ' + name)
    return hits[0]


def read_glyph_list():
    path = glob.glob('/usr/share/ghostscript/*/Resource/Init/gs_agl.ps')[0]
    out = {}
    for line in open(path, encoding='latin-1'):
        if line.startswith('.dicttomark'):
            break
        parts = line.split()
        if len(parts) == 2 and parts[0].startswith('/') and parts[1].startswith('16#'):
            out[parts[0][1:]] = int(parts[1][3:], 16)
    return out


def pack_glyph_list(agl):
    # 58 three-byte 1-based positions (first letters 'A'..'z', 0 = no name), then records
    # sorted by name: length byte, name, 16-bit little-endian value.
    names = sorted(n for n in agl if 'A' <= n[0] <= 'z' and agl[n] <= 0xFFFF and len(n) < 256)
    body = bytearray()
    index = [0] * 58
    base = 58 * 3
    for n in names:
        slot = ord(n[0]) - ord('A')
        if index[slot] == 0:
            index[slot] = base + len(body) + 1
        body += bytes([len(n)]) + n.encode('ascii') + struct.pack('<H', agl[n])
    head = b''.join(struct.pack('<I', p)[:3] for p in index)
    return head + bytes(body)


def pack_cid_table(name):
    out = bytearray()
    for i, line in enumerate(open(os.path.join(POPPLER, 'cidToUnicode', name)).read().splitlines()):
        line = line.strip()
        value = int(line, 16) if line else 0
        if i == 0:
            value = 0xFFFD
        if value > 0xFFFF:
            value = 0  # outside the 16-bit layout: no mapping
        out += struct.pack('<H', value)
    return bytes(out)


def write_blob(resources, path):
    # "RSTLRES1", count, then per resource (id, offset, compressed size, raw size), then data.
    header = bytearray(b'RSTLRES1' + struct.pack('<I', len(resources)))
    data = bytearray()
    entries = []
    start = len(header) + 16 * len(resources)
    for rid, raw in sorted(resources.items()):
        z = zlib.compress(raw, 9)
        entries.append(struct.pack('<IIII', rid, start + len(data), len(z), len(raw)))
        data += z
    blob = bytes(header) + b''.join(entries) + bytes(data)
    with open(path, 'wb') as f:
        f.write(blob)
    return len(blob)


def gs_encoding(name):
    out = subprocess.run(['gs', '-dNODISPLAY', '-q', '-dNOSAFER', '-dBATCH', '-c',
                          '/%s findencoding { == } forall quit' % name],
                         check=True, capture_output=True, text=True).stdout.split()
    assert len(out) == 256, name
    return [n[1:] for n in out]


def read_afm(fname):
    by_name, by_code = {}, {}
    for line in open(os.path.join(URW, fname), encoding='latin-1'):
        if not line.startswith('C '):
            continue
        fields = dict(f.strip().split(' ', 1) for f in line.split(';') if f.strip())
        code, width, name = int(fields['C']), int(fields['WX']), fields['N']
        by_name.setdefault(name, width)
        if code >= 0:
            by_code[code] = width
    return by_name, by_code


def read_dingbats_unicode():
    out = [0] * 256
    in_unicode = False
    for line in gzip.open(DINGBATS_UNICODE, 'rt', encoding='latin-1'):
        parts = line.split('#')[0].split()
        if parts[:1] == ['STARTMAPPING']:
            in_unicode = parts[1:2] == ['unicode']
        elif in_unicode and len(parts) == 2 and parts[0].startswith('0x'):
            out[int(parts[0], 16)] = int(parts[1], 16)
    return out


def c_str(s):
    return '"' + s + '"'


def main():
    agl = read_glyph_list()
    resources = {}
    for i, name in enumerate(CMAP_NAMES):
        resources[11001 + i] = open(find_cmap(name), 'rb').read()
    for rid, name in CID_TABLES:
        resources[rid] = pack_cid_table(name)
    resources[GLYPH_LIST_ID] = pack_glyph_list(agl)
    resources[DINGBATS_FONT_ID] = open(DINGBATS_FONT, 'rb').read()
    blob_path = os.path.join(ROOT, 'pdf/fonts/resources/font_resources.bin')
    size = write_blob(resources, blob_path)
    print('%s: %d bytes, %d resources' % (blob_path, size, len(resources)))

    # --- encodings -------------------------------------------------------------------
    columns = ['StandardEncoding', 'MacRomanEncoding', 'WinAnsiEncoding', 'PDFDocEncoding']
    vectors = {c: gs_encoding(c) for c in columns}
    # The duplicates that the encodings define by rule rather than by table row.
    skip = {('WinAnsiEncoding', 160), ('WinAnsiEncoding', 173), ('MacRomanEncoding', 202)}
    latin = {}
    for col, vec in vectors.items():
        for code, n in enumerate(vec):
            if n == '.notdef' or (col, code) in skip:
                continue
            if col == 'WinAnsiEncoding' and n == 'bullet' and code != 149:
                continue
            latin.setdefault(n, {}).setdefault(col, code)
    latin_names = sorted(latin)
    expert = gs_encoding('MacExpertEncoding')
    symbol = gs_encoding('SymbolEncoding')
    dingbats = gs_encoding('DingbatsEncoding')
    expert_rows = [(n, c) for c, n in enumerate(expert) if n != '.notdef']
    symbol_rows = [(n, c) for c, n in enumerate(symbol) if n != '.notdef']
    pdfdoc = vectors['PDFDocEncoding']

    std_fonts = ['NimbusMonoPS-Regular', 'NimbusMonoPS-Bold', 'NimbusMonoPS-BoldItalic', 'NimbusMonoPS-Italic',
                 'NimbusSans-Regular', 'NimbusSans-Bold', 'NimbusSans-BoldItalic', 'NimbusSans-Italic',
                 'NimbusRoman-Regular', 'NimbusRoman-Bold', 'NimbusRoman-Italic', 'NimbusRoman-BoldItalic']
    latin_widths = [read_afm(f + '.afm')[0] for f in std_fonts]
    symbol_widths = read_afm('StandardSymbolsPS.afm')[0]
    dingbat_widths = read_afm('D050000L.afm')[1]

    lines = ['// Generated by scripts/gen_font_resources.py from poppler-data, ghostscript and',
             '// fonts-urw-base35 (metric-compatible core-14 widths). Do not edit by hand.',
             '#include "pdf/fonts/PDFFontTables.h"', '', 'namespace rastelle {', '']
    lines.append('// Name, then codes in StandardEncoding, MacRomanEncoding, WinAnsiEncoding,')
    lines.append('// PDFDocEncoding (-1 = not encoded), then widths in the 12 Latin standard fonts')
    lines.append('// in standard-14 row order (-1 = the font lacks the glyph).')
    lines.append('const TPDFLatinGlyph kLatinGlyphs[%d] = {' % len(latin_names))
    for n in latin_names:
        codes = ', '.join('%d' % latin[n].get(c, -1) for c in columns)
        widths = ', '.join('%d' % w.get(n, -1) for w in latin_widths)
        lines.append('    {%s, {%s}, {%s}},' % (c_str(n), codes, widths))
    lines.append('};')
    lines.append('')
    lines.append('const TPDFCodedGlyph kMacExpertGlyphs[%d] = {' % len(expert_rows))
    lines += ['    {%s, %d, 0, 0},' % (c_str(n), c) for n, c in expert_rows]
    lines.append('};')
    lines.append('')
    lines.append('// Name, code, Unicode, width.')
    lines.append('const TPDFCodedGlyph kSymbolGlyphs[%d] = {' % len(symbol_rows))
    for n, c in symbol_rows:
        lines.append('    {%s, %d, 0x%04X, %d},' % (c_str(n), c, agl.get(n, 0), symbol_widths.get(n, -1)))
    lines.append('};')
    lines.append('')
    lines.append('const char* const kDingbatsEncoding[256] = {')
    lines += ['    %s,' % ('nullptr' if n == '.notdef' else c_str(n)) for n in dingbats]
    lines.append('};')
    lines.append('')
    lines.append('const std::int16_t kDingbatsWidths[256] = {')
    lines += ['    %d,' % dingbat_widths.get(c, 0) if 32 <= c <= 254 else '    0,' for c in range(256)]
    lines.append('};')
    lines.append('')
    lines.append('const std::uint16_t kDingbatsToUnicode[256] = {')
    lines += ['    0x%04X,' % u for u in read_dingbats_unicode()]
    lines.append('};')
    lines.append('')
    lines.append('const std::uint16_t kPDFDocToUnicode[256] = {')
    lines += ['    0x%04X,' % (c if c < 24 or 32 <= c < 127 else agl.get(pdfdoc[c], 0)) for c in range(256)]
    lines.append('};')
    lines.append('')
    # CIDs 1-354 of Adobe-Japan1 as Unicode for system-font glyph choice: the proportional
    # Latin set only (CIDs 1-230) and nothing above U+2122 (the ligatures stay unmapped).
    j1 = open(os.path.join(POPPLER, 'cidToUnicode', 'Adobe-Japan1')).read().split('\n')
    table = []
    for cid in range(1, 355):
        if cid <= 95:
            v = {8: 0x2019, 65: 0x2018}.get(cid, cid + 31)
        elif cid <= 230:
            v = int(j1[cid], 16)
            v = v if 0 < v <= 0x2122 else -1
        else:
            v = -1
        table.append(v)
    lines.append('const std::int32_t kAdobeCIDUnicode[354] = {')
    for i in range(0, 354, 12):
        lines.append('    ' + ' '.join('%d,' % v for v in table[i:i + 12]))
    lines.append('};')
    lines.append('')
    lines.append('}  // namespace rastelle')
    out = os.path.join(ROOT, 'pdf/fonts/PDFFontTablesData.cpp')
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    print('%s: %d Latin names, %d MacExpert, %d Symbol, %d -1 entries in the CID table'
          % (out, len(latin_names), len(expert_rows), len(symbol_rows), table.count(-1)))


if __name__ == '__main__':
    main()
