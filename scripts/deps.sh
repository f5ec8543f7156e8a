#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick when they are all there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    juce-modules-source
    librubberband-dev libebur128-dev libsodium-dev
    libcurl4-openssl-dev libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)

if [[ "${1:-}" == "--tests" ]]; then
    # The real-time check; the LV2 hosts the tests drive (jalv on a JACK server that needs no sound
    # card, fed and recorded by a JACK client of the tests' own, lilv's lv2apply and lv2info, a
    # PipeWire server of the tests' own with its filter chain, and a real DAW: Ardour, with its
    # headless session tools); the LV2 schemas with their validator.
    packages+=(libclang-rt-19-dev clang-14 libclang-rt-14-dev jalv jackd2 python3-jack-client python3-numpy lilv-utils
               pipewire-bin libpipewire-0.3-modules libspa-0.2-modules
               libxtst-dev xvfb sox sordi lv2-dev ardour python3 imagemagick)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
