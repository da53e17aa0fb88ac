# Shared by scripts/run and scripts/test: install what is missing, build into build/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# ensure_packages LIST...: installs the missing packages of the lists in scripts/.
ensure_packages() {
    local missing=() pkg list
    for list in "$@"; do
        while read -r pkg; do
            [ -z "$pkg" ] || [ "${pkg#\#}" != "$pkg" ] && continue
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" ||
                missing+=("$pkg")
        done < "$ROOT/scripts/$list"
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build ON|OFF: configures build/ with the tests and benchmarks on or off
# (both scripts share the folder, so each states what it wants), then builds.
build() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLANE_TESTS="$1" >/dev/null
    cmake --build "$BUILD" -j"$(nproc)"
}
