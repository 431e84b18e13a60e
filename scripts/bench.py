#!/usr/bin/env python3
"""Times page 1 of every PDF in a folder with rastelle-cli, pdftoppm and mutool.

CPU seconds (user + system of the child) are summed per tool, with the median per file;
a tool that fails on a file is counted but reported. With --info documents are only
opened and their pages counted (rastelle-cli info against qpdf --show-npages and
pdfinfo). With --documents every page of a few whole documents is rendered (the corpus's
geotopo document, and a 100-page text and a 50-page scanned document that
bench/make_document_pdfs.sh makes), ours with one job and with two, in CPU and wall time.
Usage: bench.py [DIR] [--info] [--documents] [--micro]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "bin", "rastelle-cli")


GNU_TIME = "/usr/bin/time"


def run_measured(cmd):
    """CPU seconds, wall seconds, peak RSS in MB and success of one run of cmd.

    The peak comes from GNU time where it is installed: a child forked from this Python
    process would report Python's own resident size as its peak."""
    with tempfile.NamedTemporaryFile("r", prefix="rastelle_bench_rss_") as rss_file:
        wrapped = [GNU_TIME, "-q", "-f", "%M", "-o", rss_file.name] + cmd if os.path.exists(GNU_TIME) else cmd
        start = time.monotonic()
        proc = subprocess.Popen(wrapped, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        text = rss_file.read().strip().splitlines()
    peak_kb = int(text[-1]) if text and text[-1].isdigit() else usage.ru_maxrss
    cpu = usage.ru_utime + usage.ru_stime
    return cpu, wall, peak_kb / 1024, os.waitstatus_to_exitcode(status) == 0


def cpu_of(cmd):
    cpu, _, _, ok = run_measured(cmd)
    return cpu, ok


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
    ap.add_argument("--documents", action="store_true", help="time every page of whole documents")
    args = ap.parse_args()
    if args.documents:
        bench_documents()
        return

    pdfs = sorted(f for f in os.listdir(args.folder) if f.lower().endswith(".pdf"))
    tmp = tempfile.mkdtemp(prefix="rastelle_bench_")
    tools = INFO_TOOLS if args.info else RENDER_TOOLS
    available = {k: v for k, v in tools.items() if k == "rastelle" or shutil.which(k)}
    total = {k: 0.0 for k in available}
    per_file = {k: [] for k in available}
    rss = {k: [] for k in available}
    failed = {k: 0 for k in available}
    print(f"{'file':44s} " + " ".join(f"{k:>10s}" for k in available))
    for name in pdfs:
        src = os.path.join(args.folder, name)
        row = []
        for tool, make in available.items():
            cpu, _, peak, ok = run_measured(make(src, os.path.join(tmp, tool)))
            total[tool] += cpu
            per_file[tool].append(cpu)
            rss[tool].append(peak)
            failed[tool] += 0 if ok else 1
            row.append(f"{cpu:9.3f}{' ' if ok else '!'}")
        print(f"{name[:44]:44s} " + " ".join(row))
    print()
    for tool in available:
        median = statistics.median(per_file[tool]) if per_file[tool] else 0
        median_rss = statistics.median(rss[tool]) if rss[tool] else 0
        print(f"{tool:10s} CPU {total[tool]:8.2f} s over {len(pdfs)} files, median {median:.3f} s, "
              f"median peak {median_rss:.1f} MB, {failed[tool]} failed")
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


def bench_documents():
    corpus = os.path.join(ROOT, "..", "shared", "corpus")
    made = os.path.join(ROOT, "build", "bench", "documents")
    subprocess.run([os.path.join(ROOT, "bench", "make_document_pdfs.sh"), made], check=True,
                   stdout=subprocess.DEVNULL)
    documents = [os.path.join(corpus, "public", "009-pdflatex-geotopo", "GeoTopo-komprimiert.pdf"),
                 os.path.join(made, "text-100-pages.pdf"), os.path.join(made, "scanned-50-pages.pdf")]
    tools = {
        "rastelle": lambda src, out: [CLI, "convert", src, "--pages", "all", "--dpi", "110", "--format", "png",
                                      "-o", out, "--overwrite", "--quiet", "--jobs", "1"],
        "rastelle -j2": lambda src, out: [CLI, "convert", src, "--pages", "all", "--dpi", "110", "--format", "png",
                                          "-o", out, "--overwrite", "--quiet", "--jobs", "2"],
        "mutool": lambda src, out: ["mutool", "draw", "-q", "-r", "110", "-o", os.path.join(out, "p%d.png"), src],
        "pdftoppm": lambda src, out: ["pdftoppm", "-r", "110", "-png", src, os.path.join(out, "p")],
    }
    available = {k: v for k, v in tools.items() if k.startswith("rastelle") or shutil.which(k.split()[0])}
    print(f"{'document (all pages)':32s} " + " ".join(f"{k + ' cpu/wall':>22s}" for k in available))
    for src in documents:
        row = []
        for tool, make in available.items():
            out = tempfile.mkdtemp(prefix="rastelle_bench_doc_")
            cpu, wall, _, ok = run_measured(make(src, out))
            shutil.rmtree(out, ignore_errors=True)
            row.append(f"{cpu:10.2f} /{wall:8.2f}{' ' if ok else '!'}")
        print(f"{os.path.basename(src)[:32]:32s} " + " ".join(row))


if __name__ == "__main__":
    main()
