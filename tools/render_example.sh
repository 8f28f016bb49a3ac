#!/usr/bin/env bash
# Renders an example as a reader sees it: converts examples/NAME.tex with
# lorvane, lets LibreOffice print the RTF to PDF and turns the first page into
# docs/example.png (the picture in the README).
# Usage: tools/render_example.sh [NAME [PROGRAM]]   (defaults: article, build/lorvane)
# Needs LibreOffice (soffice) and pdftoppm (Debian: libreoffice-writer-nogui,
# poppler-utils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:-article}
program=$(realpath "${2:-$root/build/lorvane}")
for tool in soffice pdftoppm; do
  command -v "$tool" >/dev/null || { echo "render_example: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "render_example: no program $program (build first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ext in tex aux bbl; do
  if [ -f "$root/examples/$name.$ext" ]; then cp "$root/examples/$name.$ext" "$work/"; fi
done
# The example's own pictures are named NAME-*.
for file in "$root/examples/$name"-*; do
  if [ -f "$file" ]; then cp "$file" "$work/"; fi
done
(cd "$work" && "$program" "$name")
# A private profile lets LibreOffice run as root and beside another instance.
soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
  --convert-to pdf --outdir "$work" "$work/$name.rtf" >/dev/null
mkdir -p "$root/docs"
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/$name.pdf" "$root/docs/example"
echo "wrote docs/example.png from examples/$name.tex"
