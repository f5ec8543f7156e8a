#!/usr/bin/env bash
# Makes the editor's reference pictures again from the current build (tests/editor/references) and
# the README's pictures (docs/). Run on purpose after a change to the editor's look, then
# look at every picture before committing it: the tests compare the editor with these.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/tests}"
snapshot="$build/tools/snapshot/wraithtone-snapshot"
cmake --build "$build" --target wraithtone-snapshot >/dev/null

references=tests/editor/references
"$snapshot" "$references/editor-1x.png"
"$snapshot" "$references/editor-2x-banshee-live.png" --scale 2 --preset 5 --set type=1 --set live=1 --set bypass=1
"$snapshot" "$references/editor-0.75x.png" --scale 0.75 --set mix=0.35 --set haunt=0
"$snapshot" "$references/editor-1.5x-tooltip.png" --scale 1.5 --tooltip Live
"$snapshot" "$references/editor-1x-menu.png" --menu full
"$snapshot" "$references/editor-1.5x-settings.png" --scale 1.5 --menu settings
"$snapshot" "$references/editor-1x-update-offer.png" --card offer
mkdir -p docs
"$snapshot" docs/editor.png --audio resources/samples/voice.wav
# The veil and the wordmark at a quiet moment of the voice and at a loud one; the menu and the
# notices as a user opens them.
"$snapshot" docs/editor-quiet.png --audio resources/samples/voice.wav --at 1.2
"$snapshot" docs/editor-loud.png --audio resources/samples/voice.wav --at 3.0
cp "$references/editor-1x-menu.png" docs/editor-menu.png
"$snapshot" docs/editor-notices.png --notices
# The update card at each step a user sees, with an example release.
for step in checking current offer downloading verifying ready open notice; do
    "$snapshot" "docs/update-$step.png" --card "$step" --scale 0.75
done
