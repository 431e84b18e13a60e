#!/usr/bin/env python3
"""Checks EPS output against our own PNG output, page by page.

    scripts/eps_check.py [PDF_DIR] [--cli PATH] [--out DIR] [--pages N]

For every PDF of PDF_DIR (default ../shared/corpus/pdf) and each of its first N pages
(default 3), renders the page as EPS and as PNG (110 dpi) with rastelle-cli, runs
Ghostscript on the EPS (gs -dEPSCrop -sDEVICE=png16m -r110: an error there is a failure),
and prints the PSNR between our PNG and Ghostscript's picture, without and with
Ghostscript's anti-aliasing. The pictures are compared on their common bottom-left area
(the bounding box is whole points, so Ghostscript's page can be a pixel smaller).
Encrypted corpus files (sec-*) are opened with the corpus password "user".
Needs python3-numpy and python3-pil. Exit status 1 when Ghostscript failed on a file
that rastelle-cli rendered.
"""
import argparse
import math
import os
import subprocess
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def run(args):
    return subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def psnr(a, b):
    h, w = min(a.shape[0], b.shape[0]), min(a.shape[1], b.shape[1])
    mse = np.mean((a[a.shape[0] - h:, :w] - b[b.shape[0] - h:, :w]) ** 2)
    return math.inf if mse == 0 else 10 * math.log10(255 ** 2 / mse)


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.float64)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pdf_dir", nargs="?", default=os.path.join(HERE, "..", "..", "shared", "corpus", "pdf"))
    p.add_argument("--cli", default=os.path.join(HERE, "..", "build", "bin", "rastelle-cli"))
    p.add_argument("--out", default="/tmp/rastelle-eps-check")
    p.add_argument("--pages", type=int, default=3)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    failed = 0
    for name in sorted(os.listdir(a.pdf_dir)):
        if not name.endswith(".pdf"):
            continue
        pdf = os.path.join(a.pdf_dir, name)
        stem = name[:-4]
        pw = ["--password", "user"] if stem.startswith("sec-") and not stem.endswith("-nouser") else []
        info = subprocess.run([a.cli, "info", pdf] + pw, capture_output=True, text=True).stdout
        pages = next((int(l.split()[1]) for l in info.splitlines() if l.startswith("pages:")), 0)
        for page in range(1, min(pages, a.pages) + 1):
            base = os.path.join(a.out, f"{stem}-{page}")
            common = [pdf, "--page", str(page), *pw]
            if not run([a.cli, "render", *common, "--format", "eps", "-o", base + ".eps"]):
                print(f"{stem}-{page:<3} not rendered")
                continue
            run([a.cli, "render", *common, "--format", "png", "-o", base + ".png"])
            gs = ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r110"]
            if not run(gs + ["-o", base + ".gs.png", base + ".eps"]):
                print(f"{stem}-{page:<3} GHOSTSCRIPT ERROR")
                failed += 1
                continue
            run(gs + ["-dGraphicsAlphaBits=4", "-dTextAlphaBits=4", "-o", base + ".gsaa.png", base + ".eps"])
            ours = load(base + ".png")
            print(f"{stem + '-' + str(page):45s} PSNR {psnr(ours, load(base + '.gs.png')):6.2f}"
                  f"  anti-aliased {psnr(ours, load(base + '.gsaa.png')):6.2f}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
