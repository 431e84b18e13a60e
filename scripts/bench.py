#!/usr/bin/env python3
"""Times page 1 of every PDF in a folder with rastelle-cli, pdftoppm and mutool.

CPU seconds (user + system of the child) are summed per tool; a tool that fails on a
file is counted but reported. With --info documents are only opened and their pages
counted (rastelle-cli info against qpdf --show-npages and pdfinfo).
Usage: bench.py [DIR] [--info] [--micro]
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "bin", "rastelle-cli")


def cpu_of(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, proc.returncode == 0


RENDER_TOOLS = {
    "rastelle": lambda src, out: [CLI, "render", src, "--dpi", "110", "--format", "png", "-o", out + ".png"],
    "pdftoppm": lambda src, out: ["pdftoppm", "-r", "110", "-png", "-cropbox", "-f", "1", "-l", "1", "-singlefile", src, out],
    "mutool": lambda src, out: ["mutool", "draw", "-q", "-r", "110", "-o", out + ".png", src, "1"],
}

# Opening a document and counting its pages, without rendering.
INFO_TOOLS = {
    "rastelle": lambda src, out: [CLI, "info", src],
    "qpdf": lambda src, out: ["qpdf", "--show-npages", src],
    "pdfinfo": lambda src, out: ["pdfinfo", src],
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder", nargs="?", default=os.path.join(ROOT, "..", "shared", "corpus", "pdf"))
    ap.add_argument("--micro", action="store_true", help="also run the programs in build/bench")
    ap.add_argument("--info", action="store_true", help="time opening and page counting only")
    args = ap.parse_args()

    pdfs = sorted(f for f in os.listdir(args.folder) if f.lower().endswith(".pdf"))
    tmp = tempfile.mkdtemp(prefix="rastelle_bench_")
    tools = INFO_TOOLS if args.info else RENDER_TOOLS
    available = {k: v for k, v in tools.items() if k == "rastelle" or shutil.which(k)}
    total = {k: 0.0 for k in available}
    failed = {k: 0 for k in available}
    print(f"{'file':44s} " + " ".join(f"{k:>10s}" for k in available))
    for name in pdfs:
        src = os.path.join(args.folder, name)
        row = []
        for tool, make in available.items():
            cpu, ok = cpu_of(make(src, os.path.join(tmp, tool)))
            total[tool] += cpu
            failed[tool] += 0 if ok else 1
            row.append(f"{cpu:9.3f}{' ' if ok else '!'}")
        print(f"{name[:44]:44s} " + " ".join(row))
    print()
    for tool in available:
        print(f"{tool:10s} CPU {total[tool]:8.2f} s over {len(pdfs)} files, {failed[tool]} failed")
    for peer in available:
        if peer != "rastelle" and total[peer] > 0:
            print(f"rastelle / {peer}: {total['rastelle'] / total[peer]:.2f}x CPU time")
    shutil.rmtree(tmp, ignore_errors=True)

    if args.micro:
        bench_dir = os.path.join(ROOT, "build", "bench")
        for prog in sorted(os.listdir(bench_dir)) if os.path.isdir(bench_dir) else []:
            print(f"\n== {prog}")
            sys.stdout.flush()
            subprocess.run([os.path.join(bench_dir, prog)])


if __name__ == "__main__":
    main()
