#!/usr/bin/env bash
# lilv's lv2apply, the simplest LV2 host there is (it gives no features at all and sets the ports
# from its command line), runs the voice through the mono plug-in and a stereo copy through the
# stereo one with HAUNT, TYPE and MIX changed; each output must be the renderer's at the same
# settings, at its level (lv2apply does not compensate the latency: the output is read from two
# seconds in). And HAUNT must be heard: its swell before the voice at 0.9, none at 0.
#   lv2apply-check.sh BUNDLE STEREO_URI MONO_URI RENDERER VOICE
set -euo pipefail
bundle="$(realpath "$1")"
stereo_uri="$2"
mono_uri="$3"
render="$4"
voice="$(realpath "$5")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LV2_PATH="$(dirname "$bundle")" HOME="$work"
compare() { python3 "$(dirname "$0")/audio_compare.py" "$@"; }
latency=96000  # 2 s at the voice's 48 kHz

# lv2apply stops where its input does: the input carries the latency and the hall's tail as silence.
sox "$voice" "$work/voice-stereo.wav" remix 1 1
sox "$voice" "$work/mono-in.wav" pad 0 16
sox "$work/voice-stereo.wav" "$work/stereo-in.wav" pad 0 16

status=0
for layout in mono stereo; do
    uri="$mono_uri"; source="$voice"
    [[ "$layout" == stereo ]] && { uri="$stereo_uri"; source="$work/voice-stereo.wav"; }
    lv2apply -i "$work/$layout-in.wav" -o "$work/$layout-host.wav" -c haunt 0.9 -c type 1 -c mix 0.7 "$uri" >"$work/lv2apply.log" 2>&1 ||
        { echo "lv2apply could not run the $layout plug-in:"; cat "$work/lv2apply.log"; status=1; continue; }
    "$render" "$source" "$work/$layout-render.wav" --set haunt=0.9 --set type=1 --set mix=0.7 --bits 32f >/dev/null
    [[ "$(soxi -c "$work/$layout-host.wav")" == "$(soxi -c "$source")" ]] || { echo "$layout: the channels changed"; status=1; }
    echo -n "$layout: "
    compare level "$work/$layout-host.wav" "$work/$layout-render.wav" --skip "$latency" --within 0.5 || status=1
done

for haunt in 0 0.9; do
    lv2apply -i "$work/mono-in.wav" -o "$work/haunt-$haunt.wav" -c haunt "$haunt" "$mono_uri" >/dev/null 2>&1
done
without="$(compare swell "$work/haunt-0.wav" "$voice" "$latency")"
with="$(compare swell "$work/haunt-0.9.wav" "$voice" "$latency")"
echo "before the voice: $without dBFS at HAUNT 0, $with dBFS at HAUNT 0.9"
python3 -c "import sys; sys.exit(0 if float(sys.argv[2]) - float(sys.argv[1]) > 20 else 1)" "$without" "$with" ||
    { echo "HAUNT set on lv2apply's command line did not change the output"; status=1; }
exit $status
