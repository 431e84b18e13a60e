#!/usr/bin/python3
"""Writes the image fixtures of the image reader and images-to-PDF tests into images/.

The files are committed; run this only to change them (needs python3-pil). Every picture has a
red square in its top-left corner and a blue disc in its bottom-right one, so flips and turns
show, and a file's name says what is special about it: its format variant, its stored
resolution ("nodpi"/"nores": none) and, for the size-* files, its pixel size.
"""
import math
import os
import struct
import zlib

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def picture(w, h, hue=0, smooth=True, ground=(40, 120, 160)):
    """A gradient (smooth) or flat field with the two corner marks and a white frame."""
    im = Image.new("RGB", (w, h), ground)
    if smooth:
        px = im.load()
        for y in range(h):
            for x in range(w):
                px[x, y] = (255 * x // max(1, w - 1), 255 * y // max(1, h - 1),
                            int(127 + 120 * math.sin(hue + (x + 2 * y) / max(8.0, w / 12.0))))
    d = ImageDraw.Draw(im)
    m = max(2, min(w, h) // 40)
    d.rectangle((0, 0, w - 1, h - 1), outline=(255, 255, 255), width=m)
    d.rectangle((0, 0, w // 5, h // 5), fill=(255, 0, 0))
    d.ellipse((w - w // 5, h - h // 5, w - 1, h - 1), fill=(0, 0, 255))
    d.rectangle((w // 3, h // 3, w // 2, h // 2), fill=(250, 250, 250))
    return im


def bilevel(im):
    return im.convert("L").point(lambda v: 255 if v > 110 else 0).convert("1")


def save(im, name, **kw):
    im.save(os.path.join(OUT, name), **kw)


def png_rgb16(im, name):
    """16-bit RGB, written by hand: the low bytes carry data of their own."""
    w, h = im.size
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b = im.getpixel((x, y))
            raw += struct.pack(">HHH", r * 256 + (x * 7 & 255), g * 256 + (y * 5 & 255), b * 257)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


save(picture(120, 90), "bmp-24bit-96dpi.bmp", dpi=(96, 96))
save(picture(120, 90).quantize(64), "bmp-8bit-palette-nores.bmp")
with open(os.path.join(OUT, "bmp-8bit-palette-nores.bmp"), "r+b") as f:  # no stored resolution
    f.seek(38)
    f.write(bytes(8))

save(picture(120, 90).quantize(128), "gif-static.gif")
frames = [picture(120, 90, hue=2 * i).quantize(64) for i in range(3)]
frames[0].save(os.path.join(OUT, "gif-animated-3frames.gif"), save_all=True, append_images=frames[1:],
               duration=300, loop=0)

save(picture(120, 90), "jpeg-rgb-300dpi.jpg", quality=85, dpi=(300, 300))
grey = picture(120, 90).convert("L")
save(grey, "jpeg-gray-nodpi.jpg", quality=85)
save(picture(120, 90).convert("CMYK"), "jpeg-cmyk-adobe.jpg", quality=85, dpi=(72, 72))
save(picture(120, 90), "jpeg-progressive.jpg", quality=85, progressive=True)

save(picture(120, 90), "png-rgb-150dpi.png", dpi=(150, 150))
rgba = picture(120, 90).convert("RGBA")
alpha = Image.new("L", rgba.size)
alpha.putdata([255 - int(255 * min(1.0, math.hypot(x - 60, y - 45) / 60.0)) for y in range(90) for x in range(120)])
rgba.putalpha(alpha)
save(rgba, "png-rgba-alpha.png")
save(picture(120, 90).quantize(16), "png-palette-16.png")
save(bilevel(picture(120, 90)), "png-1bit.png")
png_rgb16(picture(120, 90), "png-rgb-16bit.png")
save(grey.convert("I").point(lambda v: v * 257), "png-gray-16bit.png")

save(picture(120, 90), "tiff-rgb-lzw-200dpi.tif", compression="tiff_lzw", dpi=(200, 200))
pages = [picture(120, 90, smooth=False, ground=(40 * i, 120, 160)) for i in range(3)]
pages[0].save(os.path.join(OUT, "tiff-multipage-3.tif"), save_all=True, append_images=pages[1:],
              compression="tiff_deflate")
# A scanned page: mostly white.
save(bilevel(picture(240, 180, smooth=False, ground=(255, 255, 255))), "tiff-g4-1bit-200dpi.tif",
     compression="group4", dpi=(200, 200))
save(picture(120, 90), "tiff-rgb-uncompressed-nores.tif")

# Page geometry: flat fields keep these small.
save(picture(800, 600, smooth=False), "size-800x600.png")
save(picture(1000, 500, smooth=False), "size-1000x500.jpg", quality=80)
save(picture(1100, 1700, smooth=False), "size-1100x1700.png")
