#!/usr/bin/env bash
# Measures what converting a document with one large photo costs: makes a
# JPEG of about 20 MB (random pixels, so it barely compresses) with
# Ghostscript, converts a document that includes it and prints the size of
# the picture, the time and the largest resident memory of the run.
# Usage: tools/bench_picture_memory.sh [PROGRAM]   (default: build/lorvane)
# Needs gs (Debian: ghostscript) and GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/lorvane}")
for tool in gs /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench_picture_memory: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "bench_picture_memory: no program $program (build first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
width=4000 height=3000
python3 -c "import os,sys; sys.stdout.buffer.write(os.urandom($width*$height*3))" >"$work/noise.rgb"
cat >"$work/noise.ps" <<PS
%!PS
<< /PageSize [$width $height] >> setpagedevice
$width $height scale
$width $height 8 [$width 0 0 -$height 0 $height] (noise.rgb) (r) file false 3 colorimage
showpage
PS
(cd "$work" && gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeg -dJPEGQ=100 -r72 \
  -sOutputFile=photo.jpg noise.ps)
cat >"$work/doc.tex" <<'TEX'
\documentclass{article}
\usepackage{graphicx}
\begin{document}
\includegraphics[width=\textwidth]{photo}
\end{document}
TEX
(cd "$work" && /usr/bin/time -v "$program" doc.tex 2>"$work/time.txt" >/dev/null) || {
  cat "$work/time.txt" >&2
  exit 1
}
echo "picture: $(stat -c %s "$work/photo.jpg") bytes, RTF: $(stat -c %s "$work/doc.rtf") bytes"
grep -E "Elapsed|Maximum resident" "$work/time.txt" | sed 's/^[[:space:]]*//'
