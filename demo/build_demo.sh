#!/usr/bin/env bash
# Builds the demo database. Usage: demo/build_demo.sh [output.db] [vouchers] [day yyyy-mm-dd]
# The day defaults to today.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/demo.db}"
mkdir -p "$(dirname "$out")"
/usr/bin/python3 demo/generate_demo.py --out "$out" --comprobantes "${2:-3000}" --hoy "${3:-$(date +%F)}"
