#!/usr/bin/env bash
# Builds lorvane and lorvane-semicolon (and the benchmark, when Google
# Benchmark is installed) in release mode with profile-guided optimisation,
# in the build directory given (default: build-pgo). An instrumented build
# first converts the bundled examples in each formula mode; the programs are
# then compiled again with what that recorded. The output is the same as
# that of an ordinary build; only the speed differs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-pgo}
jobs=$(nproc 2>/dev/null || echo 2)

rm -rf "$dir/pgo-profile"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DLORVANE_TESTS=OFF -DLORVANE_PGO=generate >/dev/null
cmake --build "$dir" -j"$jobs" --target lorvane lorvane-semicolon

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for tex in examples/*.tex; do
  for mode in field omml eq; do
    # An example that warns or fails still trains the paths it took.
    "$dir/lorvane" -M "$mode" -o "$out/example.rtf" "$tex" >/dev/null 2>&1 || true
  done
  "$dir/lorvane-semicolon" -o "$out/example.rtf" "$tex" >/dev/null 2>&1 || true
done

cmake -S . -B "$dir" -DLORVANE_PGO=use >/dev/null
cmake --build "$dir" -j"$jobs"
echo "built with profile-guided optimisation in $dir"
