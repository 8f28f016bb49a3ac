#!/usr/bin/env bash
# Times the whole lorvane process against pandoc on the same generated
# documents, side by side in one hyperfine run, and prints how many times
# faster lorvane is. Usage: bench/compare.sh [LORVANE] [SIZE_MB...]
# (default: build/lorvane on the 1 and 4 MB documents).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
lorvane="${1:-$here/../build/lorvane}"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 4)
for tool in hyperfine pandoc python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is not installed" >&2; exit 2; }
done
[ -x "$lorvane" ] || { echo "compare.sh: no lorvane at $lorvane" >&2; exit 2; }
dir="${LORVANE_BENCH_DIR:-/tmp/lorvane-bench}"
mkdir -p "$dir"
for size in "${sizes[@]}"; do
  base="$dir/doc$size"
  [ -f "$base.tex" ] || python3 "$here/gen.py" "$size" "$base"
  json="$(mktemp)"
  hyperfine --warmup 1 --runs "${RUNS:-3}" --export-json "$json" \
    -n lorvane "'$lorvane' -o /dev/null '$base.tex' 2>/dev/null" \
    -n pandoc "pandoc -f latex -t rtf -s -o /dev/null '$base.tex'"
  python3 - "$json" "$size" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
size = sys.argv[2]
print(f"{size} MB: lorvane {results['lorvane']:.3f} s, pandoc {results['pandoc']:.3f} s, "
      f"lorvane is {results['pandoc'] / results['lorvane']:.0f}x faster")
PY
  rm -f "$json"
done
