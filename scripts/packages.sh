#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    juce-modules-source
    googletest
    libfftw3-dev
    librubberband-dev
    libzita-convolver-dev
    # The editor's images are decoded with the system's libpng.
    libpng-dev
    # The manual's PDF: groff's PDF device (gropdf, not in groff-base) is a
    # Perl program that compresses with Perl's Compress::Zlib.
    groff
    perl
    # The manual's picture of the editor: gropdf places only PDF pictures.
    img2pdf
    # The GUI tests' tier B: a private X server, a window manager, and the
    # X utilities the launcher polls them with.
    xvfb
    matchbox-window-manager
    x11-utils
)

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
