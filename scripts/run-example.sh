#!/usr/bin/env bash
# Installs the dependencies, builds the library and runs the example host programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target hello_context solve_hs071
./build/examples/hello_context
./build/examples/solve_hs071
