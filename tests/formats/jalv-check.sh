#!/usr/bin/env bash
# jalv, a real LV2 host, on a JACK server of its own that needs no sound card: each plug-in loads,
# shows a control per parameter by its symbol and takes its settings from jalv's command line
# (-c haunt=...); and the stereo one, fed the voice through JACK while the server runs in real time,
# gives what the renderer gives at the same settings, at its level.
#   jalv-check.sh BUNDLE STEREO_URI MONO_URI RENDERER VOICE
set -euo pipefail
bundle="$(realpath "$1")"
stereo_uri="$2"
mono_uri="$3"
render="$4"
voice="$(realpath "$5")"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
server="wrtx-check-$$"
cleanup() {
    [[ -n "${jalv_pid:-}" ]] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
    [[ -n "${jack_pid:-}" ]] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export LV2_PATH="$(dirname "$bundle")" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 HOME="$work"

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done

status=0
settings=(-c haunt=0.9 -c type=1 -c mix=0.7)

# Each plug-in: let it run a while, list its controls, quit at the end of input.
for uri in "$stereo_uri" "$mono_uri"; do
    jalv_status=0
    (sleep 3; echo "controls"; sleep 1) | timeout 30 jalv -n ghost "${settings[@]}" "$uri" >"$work/jalv.log" 2>&1 || jalv_status=$?
    ((jalv_status == 0)) || { echo "jalv ended with status $jalv_status on $uri"; status=1; }
    grep -q "Plugin: *$uri\$" "$work/jalv.log" || { echo "jalv did not load $uri"; status=1; }
    grep -q "Sample rate: *48000 Hz" "$work/jalv.log" || { echo "jalv did not run $uri at 48 kHz"; status=1; }
    for control in haunt whisper drift space type live mix input output; do
        grep -q "^> *$control = \|^$control = " "$work/jalv.log" || { echo "jalv shows no control $control for $uri"; status=1; }
    done
    for setting in "haunt = 0.900000" "type = 1.000000" "mix = 0.700000"; do
        grep -q "$setting" "$work/jalv.log" || { echo "jalv's -c did not set ${setting%% *} on $uri"; status=1; }
    done
    ((status == 0)) || { echo "--- jalv said:"; cat "$work/jalv.log"; }
done

# The voice through the stereo plug-in in real time (a second of room before it starts playing, the
# two seconds of latency and the hall after it), against the renderer.
# jalv quits at the end of its input: a pipe that stays open until the end keeps it running.
mkfifo "$work/commands"
exec 3<>"$work/commands"
jalv -n ghost "${settings[@]}" "$stereo_uri" <&3 >"$work/jalv.log" 2>&1 &
jalv_pid=$!
for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q '^ghost:audio_out_2$' && break
    sleep 0.1
done
sox "$voice" -t f32 "$work/voice.f32" remix 1 1
/usr/bin/python3 "$here/jack_play_record.py" "$work/voice.f32" 2 "$work/host.f32" 14 \
    --play ghost:audio_in_1 ghost:audio_in_2 --record ghost:audio_out_1 ghost:audio_out_2
sox -t f32 -r 48000 -c 2 "$work/host.f32" "$work/host.wav"
"$render" "$voice" "$work/render.wav" --set haunt=0.9 --set type=1 --set mix=0.7 --bits 32f >"$work/render.log" 2>&1 ||
    { cat "$work/render.log"; exit 1; }
echo -n "jalv: "
python3 "$here/audio_compare.py" level "$work/host.wav" "$work/render.wav" --align --within 0.5 || status=1

if ((status)); then
    echo "--- jackd said:"; cat "$work/jackd.log"
fi
exit $status
