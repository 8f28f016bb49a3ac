#!/usr/bin/env bash
# Renders examples/formulas.tex as LibreOffice shows it in each formula mode:
# docs/formulas-field.png, docs/formulas-omml.png and docs/formulas-eq.png
# (the pictures in the README), the top of the first page at 80 dpi.
# Usage: tools/render_formula_modes.sh [PROGRAM]   (default: build/lorvane)
# Needs LibreOffice with its formula module (Debian: libreoffice-writer-nogui,
# libreoffice-math-nogui) and pdftoppm (poppler-utils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/lorvane}")
for tool in soffice pdftoppm; do
  command -v "$tool" >/dev/null || { echo "render_formula_modes: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/formulas.tex" "$root/examples/formulas.aux" "$work/"
mkdir -p "$root/docs"
for mode in field omml eq; do
  (cd "$work" && "$program" -M "$mode" -o "formulas-$mode.rtf" formulas 2>/dev/null)
  soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --convert-to pdf --outdir "$work" "$work/formulas-$mode.rtf" >/dev/null
  pdftoppm -png -r 80 -f 1 -l 1 -x 100 -y 150 -W 480 -H 340 -singlefile \
    "$work/formulas-$mode.pdf" "$root/docs/formulas-$mode"
  echo "wrote docs/formulas-$mode.png"
done
