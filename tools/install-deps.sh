#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the sanitizer and fuzz builds, `make format`, `make deb`
# and the game need, when any is missing.
set -eu
packages=(
    cmake make g++ pkg-config
    libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev
    zlib1g-dev libogg-dev libvorbis-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    llvm # llvm-symbolizer: the sanitizer and fuzzer reports name their source lines
    # the content generator: pictures, font pages, sounds, voices; and the README's screenshots and sound checks
    libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core libvorbis-dev
    libfluidsynth-dev fluid-soundfont-gm flite1-dev
    imagemagick sox
    # make deb and the checks of what make install and make deb give
    dpkg-dev file desktop-file-utils appstream lintian
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
