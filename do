#!/usr/bin/env bash
# One script for everything: ./do run | build | test | package | format
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libcurl4-openssl-dev libicu-dev libxlsxwriter-dev zlib1g-dev
    libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    python3 python3-openpyxl python3-xlrd python3-xlwt libzip-dev libfreexl-dev qt6-translations-l10n
    librsvg2-bin desktop-file-utils appstream dpkg-dev clang-format)
FONT_PACKAGES=(fonts-wqy-microhei fonts-arphic-uming)
# The keyboard and focus tests run on a private X display with a window manager.
DESKTOP_TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are missing (apt-get update once, only when needed).
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${missing[@]}"
    fi
}

# The optimised build in build/: everything, or only the targets given.
build_release() {
    ensure_packages "${PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARCEL_TESTS=OFF
    if [ $# -gt 0 ]; then
        cmake --build build --target "$@"
    else
        cmake --build build
    fi
}

# The C++ sources the formatting rules (.clang-format) cover, NUL-separated.
source_files() {
    if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$ROOT" ls-files -z -- '*.cpp' '*.h'
    else
        find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

# Fails, naming the places, when a source differs from what the formatting rules make of it.
check_format() {
    echo "checking the formatting"
    source_files | xargs -0 clang-format --dry-run --Werror
}

build_tests() {
    ensure_packages "${PACKAGES[@]}" "${FONT_PACKAGES[@]}" "${DESKTOP_TEST_PACKAGES[@]}"
    check_format
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARCEL_SANITIZE=ON -DPARCEL_TESTS=ON \
        -DPARCEL_BENCH=OFF -DPARCEL_WERROR=ON
    cmake --build build-test
}

# Starts the bundled tracking service on a free loopback port unless PARCEL_SERVICE is set.
start_service() {
    if [ -n "${PARCEL_SERVICE:-}" ]; then
        return
    fi
    # Global, not local: the exit trap runs after this function has returned.
    SERVICE_LOG=$(mktemp)
    local log=$SERVICE_LOG
    "$ROOT/build/bin/tracking-sim" --port 0 >"$log" 2>&1 &
    SERVICE_PID=$!
    trap 'kill "$SERVICE_PID" 2>/dev/null || true; rm -f "$SERVICE_LOG"' EXIT
    for _ in $(seq 1 100); do
        if grep -q "listening on" "$log"; then break; fi
        sleep 0.05
    done
    export PARCEL_SERVICE
    PARCEL_SERVICE=$(sed -n 's/^listening on //p' "$log" | head -n 1)
    echo "tracking service at $PARCEL_SERVICE"
}

case "${1:-}" in
run)
    ensure_packages "${FONT_PACKAGES[@]}"
    build_release parcelq-run
    shift
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--batch" ]; then
        echo "No display available. Use the headless mode: build/bin/parcelq --batch FILE (see --help)." >&2
        exit 1
    fi
    start_service
    "$ROOT/build/bin/parcelq" "$@"
    ;;
build)
    build_release
    ;;
test)
    build_tests
    ctest --test-dir build-test --output-on-failure -j2 --timeout 600
    ;;
format)
    ensure_packages clang-format
    source_files | xargs -0 clang-format -i
    ;;
package)
    build_release
    # CPack runs dpkg-shlibdeps on the installed program and modules for the dependencies.
    (cd build && cpack -G DEB)
    ls build/parcelq_*.deb
    ;;
*)
    echo "usage: ./do run | build | test | package | format" >&2
    exit 2
    ;;
esac
