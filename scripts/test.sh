#!/usr/bin/env bash
# Installs what the project needs, builds the normal and the sanitizer (address + undefined behaviour)
# builds, and runs every test of both with CTest. A run that finds no test fails. It also compiles a
# Release build (optimised as a packager builds it, tests not run), where the compiler warns about things
# the other two builds never see. Every build treats warnings as errors. Last, it packs the release build
# as a Debian package and runs the programs unpacked from it.
#
#   scripts/test.sh            # everything
#   JOBS=6 scripts/test.sh     # fewer parallel jobs (default: every core)
#   SKIP_INSTALL=1 scripts/test.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

if [ -z "${SKIP_INSTALL:-}" ]; then
    scripts/install-deps.sh
fi

echo "== normal build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKABLOOM_WERROR=ON
cmake --build build -j"$jobs"

echo "== sanitizer build (build-asan/)"
# The benchmarks measure speed, which a sanitizer build does not show; they run in the normal build only.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKABLOOM_SANITIZE=ON -DKABLOOM_BUILD_BENCH=OFF \
    -DKABLOOM_WERROR=ON
cmake --build build-asan -j"$jobs"

echo "== release build (build-release/, compiled only)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKABLOOM_WERROR=ON
cmake --build build-release -j"$jobs"

echo "== tests (normal build)"
ctest --test-dir build --no-tests=error --output-on-failure -j"$jobs" --timeout 300

echo "== tests (sanitizer build)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# SDL's offscreen video loads the system EGL driver, which leaks in its own code and is unloaded before the
# leak report, so its leaks cannot be suppressed by name. Nothing here draws through EGL (the offscreen
# renderer is SDL's software renderer), so the sanitizer run keeps it unloaded.
export SDL_VIDEO_EGL_DRIVER=${SDL_VIDEO_EGL_DRIVER:-none}
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$jobs" --timeout 600

echo "== Debian package (from the release build)"
# Packed as a packager ships it, unpacked into a scratch folder, and run from there: both programs'
# versions, and the game playing a level from the data that came in the package.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd build-release && cpack -G DEB -B "$scratch/out" >/dev/null)
deb=$(ls "$scratch"/out/kabloom_*.deb)
echo "package: $(basename "$deb"), depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$scratch/root"
"$scratch/root/usr/bin/kabloom" --version
"$scratch/root/usr/bin/kabloom-server" --version
played=$("$scratch/root/usr/bin/kabloom" --headless --seed 1 --data-dir "$scratch/home" \
    --script tests/dist/tank_level.script)
if grep -q '{"log":"Error"}' <<<"$played"; then
    echo "test.sh: the packaged game could not read its installed level" >&2
    exit 1
fi
echo "the packaged game played its installed level"

echo "test.sh: all tests passed in both builds, and the package runs"
