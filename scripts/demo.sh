#!/usr/bin/env bash
# The main job: build the release plug-ins and the renderer, install the plug-ins for this user and
# render the bundled voice into out/. Runs again in seconds when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DWRTX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

# The product's name and LV2 URI as CMake defined them (the one place they are set).
product_value() { sed -n "s/.* $1 = \"\(.*\)\";/\1/p" "$build/generated/product/Product.h"; }
artefacts="$build/WraithtoneEffect_artefacts/Release"
name="$(product_value name)"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/$name.vst3" "$HOME/.lv2/$name.lv2"
cp -r "$artefacts/VST3/$name.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/$name.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/$name" "$HOME/.local/bin/wraithtone-standalone"
# Hosts find the LV2 by its URI; a bundle whose manifest names another one would be a new plug-in.
uri="$(product_value lv2Uri)"
grep -q "<$uri>" "$HOME/.lv2/$name.lv2/manifest.ttl" || { echo "manifest.ttl does not name $uri" >&2; exit 1; }
echo "Installed: ~/.vst3/$name.vst3, ~/.lv2/$name.lv2, ~/.local/bin/wraithtone-standalone"

mkdir -p out
render="$build/bin/wraithtone-render"
voice=resources/samples/voice.wav
"$render" "$voice" out/ghost.wav                                                   # the defaults
"$render" "$voice" out/banshee.wav   --set type=1 --set drift=0.8 --set space=0.7
"$render" "$voice" out/restless.wav  --set type=2 --set whisper=0.8
"$render" "$voice" out/lingering.wav --set type=3 --set haunt=0.9 --set space=1
"$render" "$voice" out/whisper.wav   --set whisper=1 --set haunt=0.2 --set drift=0.2
"$render" "$voice" out/live.wav      --live
"$render" "$voice" out/dry.wav       --set mix=0
echo "Rendered: $(ls out/*.wav | tr '\n' ' ')"

# The editor as it looks with the voice going through it.
"$build/tools/snapshot/wraithtone-snapshot" out/editor.png --audio "$voice" >/dev/null
echo "Editor picture: out/editor.png"
