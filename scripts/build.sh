#!/usr/bin/env bash
# Configures and builds into build/. BUILD_TESTING=ON or OFF turns the test targets (which
# need GoogleTest and Node.js) on or off; unset, the build folder keeps its choice (on when
# new). JOBS sets the number of parallel jobs (all cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
testing=()
[ -z "${BUILD_TESTING:-}" ] || testing=(-DBUILD_TESTING="$BUILD_TESTING")
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${testing[@]}" ${CMAKE_ARGS:-} >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}"
