#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Running it twice changes nothing. Every subsystem that needs a package adds it here.
set -euo pipefail

packages=(
    # toolchain and test frameworks
    g++ cmake ninja-build ccache pkg-config make lld
    # clang and its sanitizer runtimes: the sanitizer build (CI's) and the fuzz targets
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # platform layers
    libzip-dev libzstd-dev libattr1-dev attr libcurl4-openssl-dev
    # independent readers used by the tests, and benchmark peers
    python3 python3-dbf python3-dbfread python3-html5lib libdbd-xbase-perl libsqlite3-dev zip unzip
    # program files with version resources built for the tests, and an independent reader of them
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 python3-pefile
    # LZ expansion, fonts; compressed fonts, Debian fonts and JPEG files made for the tests, and
    # the sample library's fonts with an independent expander of its SZDD file
    libmspack-dev libfontconfig-dev fontconfig mscompress fonts-dejavu-core
    libjpeg-turbo-progs libimage-exiftool-perl
    # the installer's windows, and the virtual display on which their tests open them
    libwxgtk3.2-dev xvfb xauth
    # device notices: libudev's monitor of block devices
    libudev-dev
    # the full-text kit's engine, and the reader of its databases that the tests use
    libxapian-dev xapian-tools
    # the HTML5 parser that cleans a frozen web page, and checks it in the tests
    libgumbo-dev
    # Open eBook import: EPUB 2 books to import in the tests, the parser the import benchmark
    # compares with, and the expander with which the tests read compressed memo values
    live-manual-epub python3-lxml zstd
    # the password hash of the network edition's users
    libsodium-dev
)

packages+=(${QUILLORA_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
