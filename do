#!/usr/bin/env bash
# One script for everything: ./do run | build | test | package | format
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)

# What building and running the tool needs (librsvg2-bin renders the icons at configure
# time, the SQLite driver serves the history), and what only the tests, the checks and the
# package add to it.
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libcurl4-openssl-dev libicu-dev
    libxlsxwriter-dev zlib1g-dev libcpp-httplib-dev libzip-dev libfreexl-dev qt6-translations-l10n librsvg2-bin)
FONT_PACKAGES=(fonts-wqy-microhei fonts-arphic-uming)
TEST_PACKAGES=(libgtest-dev libgmock-dev clang libclang-rt-14-dev python3 python3-openpyxl python3-xlrd python3-xlwt
    desktop-file-utils appstream dpkg-dev clang-format ccache dbus)
# The keyboard and focus tests run on a private X display with a window manager.
DESKTOP_TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils)
# The history tests run against a PostgreSQL server of their own too.
DATABASE_TEST_PACKAGES=(postgresql libqt6sql6-psql)
PACKAGE_PACKAGES=(dpkg-dev)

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

# The compiler cache, when installed: ccache's folder is outside the checkout (under
# ~/.cache unless CCACHE_DIR says otherwise), so fresh clones and worktrees share it.
# Sets CACHE_OPTIONS, the cmake options that use it (asked after the packages are in).
use_compiler_cache() {
    CACHE_OPTIONS=()
    if command -v ccache >/dev/null 2>&1; then
        export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
        CACHE_OPTIONS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
}

# The optimised build in build/ (extra cmake options first, then --): everything, or only
# the targets given. The benchmarks are part of everything.
build_release() {
    local options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    if [ $# -gt 0 ]; then shift; fi
    use_compiler_cache
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARCEL_TESTS=OFF "${CACHE_OPTIONS[@]}" "${options[@]}"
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

# The tests with sanitizers in build-test/, then what ships: the optimised build with the
# benchmarks in build/ (built, not run). Warnings are errors in both.
build_tests() {
    ensure_packages "${PACKAGES[@]}" "${FONT_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DESKTOP_TEST_PACKAGES[@]}" \
        "${DATABASE_TEST_PACKAGES[@]}"
    check_format
    use_compiler_cache
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARCEL_SANITIZE=ON -DPARCEL_TESTS=ON \
        -DPARCEL_BENCH=OFF -DPARCEL_WERROR=ON "${CACHE_OPTIONS[@]}"
    cmake --build build-test
    build_release -DPARCEL_BENCH=ON -DPARCEL_WERROR=ON
}

# A throwaway PostgreSQL cluster for the history tests, on a free loopback port, stopped
# when the script ends. The server will not run as root, so as root it runs as nobody. The
# tests log in with a password from a password file, as a team's desktops do.
start_test_database() {
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    if [ -z "$bin" ]; then
        echo "no PostgreSQL server found: the history tests run on SQLite only" >&2
        return
    fi
    # Global, not local: the exit trap runs after this function has returned.
    DATABASE_DIR=$(mktemp -d)
    DATABASE_AS=()
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody "$DATABASE_DIR"
        DATABASE_AS=(runuser -u nobody --)
    fi
    DATABASE_CTL="$bin/pg_ctl"
    trap 'stop_test_database' EXIT
    local password port
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    printf '%s\n' "$password" >"$DATABASE_DIR/password"
    chmod 644 "$DATABASE_DIR/password"
    "${DATABASE_AS[@]}" "$bin/initdb" -D "$DATABASE_DIR/data" -U parcel --pwfile="$DATABASE_DIR/password" \
        --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C >"$DATABASE_DIR/initdb.log"
    rm -f "$DATABASE_DIR/password"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "${DATABASE_AS[@]}" "$DATABASE_CTL" -D "$DATABASE_DIR/data" -l "$DATABASE_DIR/server.log" -w \
        -o "-p $port -k $DATABASE_DIR -c listen_addresses=127.0.0.1" start >/dev/null
    printf '127.0.0.1:%s:*:parcel:%s\n' "$port" "$password" >"$DATABASE_DIR/pgpass"
    chmod 600 "$DATABASE_DIR/pgpass"
    export PARCEL_TEST_POSTGRES="postgresql://parcel@127.0.0.1:$port/postgres" PGPASSFILE="$DATABASE_DIR/pgpass"
    echo "test database server at 127.0.0.1:$port"
}

stop_test_database() {
    "${DATABASE_AS[@]}" "$DATABASE_CTL" -D "$DATABASE_DIR/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$DATABASE_DIR"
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
    ensure_packages "${PACKAGES[@]}" "${FONT_PACKAGES[@]}"
    build_release -- parcelq-run
    shift
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--batch" ]; then
        echo "No display available. Use the headless mode: build/bin/parcelq --batch FILE (see --help)." >&2
        exit 1
    fi
    start_service
    "$ROOT/build/bin/parcelq" "$@"
    ;;
build)
    ensure_packages "${PACKAGES[@]}"
    build_release
    ;;
test)
    build_tests
    start_test_database
    ctest --test-dir build-test --output-on-failure -j2 --timeout 600
    ;;
format)
    ensure_packages clang-format
    source_files | xargs -0 clang-format -i
    ;;
package)
    ensure_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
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
