#!/usr/bin/env bash
# ./x bench [DIR] [--micro]: whole-page timings against the peers, optionally the micro benchmarks.
exec python3 "$(dirname "$0")/bench.py" "$@"
