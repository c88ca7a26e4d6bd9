#!/usr/bin/env bash
# Regenerates include/zorvan_params.h from the parameter table
# (src/options/param_table.cpp). Run after changing the table.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target gen_params_header
./build/gen_params_header > include/zorvan_params.h
