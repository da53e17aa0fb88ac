# Shared by the scripts: install what is missing, configure and build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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

# build FOLDER ON|OFF: configures FOLDER with the tests and benchmarks on or
# off, then builds. scripts/run and scripts/test build into folders of their
# own, so neither undoes the other's configuration.
build() {
    cmake -S "$ROOT" -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLANE_TESTS="$2" >/dev/null
    cmake --build "$1" -j"$(nproc)"
}
