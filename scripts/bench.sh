#!/usr/bin/env bash
# ./x bench [DIR] [--info] [--micro]: whole-page (or open-only) timings against the peers, optionally the micro benchmarks.
exec python3 "$(dirname "$0")/bench.py" "$@"
