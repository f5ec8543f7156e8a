#!/usr/bin/env bash
# The ghost on a microphone: the PipeWire filter chain the README installs (the mono plug-in in LIVE
# mode between a microphone and a virtual one), run as the recipe runs it, as a PipeWire client of its
# own, against a private PipeWire server: its own runtime folder and configuration, a dummy driver for
# a clock and no session manager (the links are made here by hand). Nothing of the user's own audio
# setup is touched.
#
# The voice is played into the chain's input and its virtual microphone recorded: it must come
# without the two seconds of latency and be what the renderer makes of the voice in LIVE at the
# file's settings, at its level. Then a setting changed while it runs (OUTPUT and TYPE, by port
# symbol) must be heard as the renderer hears it.
#   pipewire-check.sh BUNDLE CHAIN_CONF RENDERER VOICE
set -euo pipefail
bundle="$(realpath "$1")"
chain="$(realpath "$2")"
render="$3"
voice="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export PIPEWIRE_RUNTIME_DIR="$work" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" HOME="$work"
export LV2_PATH="$(dirname "$bundle")"

cat >"$work/server.conf" <<'CONF'
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.quantum = 512
    support.dbus = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-spa-node-factory }
]
context.objects = [
    { factory = spa-node-factory
        args = { factory.name = support.node.driver node.name = Dummy-Driver priority.driver = 20000 } }
]
CONF

fail() {
    echo "$1"
    for log in server chain; do echo "--- $log said:"; cat "$work/$log.log" 2>/dev/null || true; done
    exit 1
}

# The id of the node of that name, empty while there is none.
node_id() {
    timeout 5 pw-cli ls Node 2>/dev/null |
        awk -v name="\"$1\"" '/^[[:space:]]*id [0-9]+,/ { id = $2; sub(",", "", id) } $1 == "node.name" && $3 == name { print id }'
}

wait_for_node() {
    for _ in $(seq 100); do
        [[ -n "$(node_id "$1")" ]] && return 0
        sleep 0.1
    done
    fail "no node $1 appeared"
}

# A session manager gives each node its ports, one per channel (mono here); without one, this does.
give_ports() {
    timeout 5 pw-cli set-param "$(node_id "$1")" PortConfig \
        "{ direction: $2, mode: dsp, format: { mediaType: audio, mediaSubtype: raw, format: F32P, rate: 48000, channels: 1, position: [ MONO ] } }" >/dev/null
}

link() {
    for _ in $(seq 50); do
        timeout 5 pw-link "$1" "$2" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "could not link $1 to $2"
}

# The voice into the chain's input, its virtual microphone recorded, with a few seconds of the
# hall's tail after it.
play_through() {
    local recording="$1"
    pw-record -P '{ node.name = wrtx-test-recorder }' --rate 48000 --channels 1 --format f32 "$recording" >"$work/recorder.log" 2>&1 &
    local recorder=$!
    pw-play -P '{ node.name = wrtx-test-player }' --rate 48000 --channels 1 "$voice" >"$work/player.log" 2>&1 &
    local player=$!
    pids+=("$recorder" "$player")
    wait_for_node wrtx-test-recorder
    wait_for_node wrtx-test-player
    give_ports wrtx-test-recorder Input
    give_ports wrtx-test-player Output
    link wraithtone_microphone:capture_MONO wrtx-test-recorder:input_MONO
    link wrtx-test-player:output_MONO wraithtone_microphone.capture:input_MONO
    timeout 60 tail --pid="$player" -f /dev/null || fail "the voice did not finish playing"
    sleep 4
    kill -INT "$recorder"
    wait "$recorder" || true
    [[ -s "$recording" ]] || fail "nothing was recorded"
}

pipewire -c "$work/server.conf" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S "$work/pipewire-0" ]] && break; sleep 0.1; done
[[ -S "$work/pipewire-0" ]] || fail "the private PipeWire server did not start"

pipewire -c "$chain" >"$work/chain.log" 2>&1 &
chain_pid=$!
pids+=("$chain_pid")
wait_for_node wraithtone_microphone.capture
wait_for_node wraithtone_microphone
give_ports wraithtone_microphone.capture Input
give_ports wraithtone_microphone Output

# The file's settings, by port symbol, as the renderer takes them.
settings=()
while read -r symbol value; do
    settings+=(--set "$symbol=$value")
done < <(sed -n '/control = {/,/}/ s/^[[:space:]]*\([a-z]*\)[[:space:]]*=[[:space:]]*\([-0-9.]*\)[[:space:]]*$/\1 \2/p' "$chain")
((${#settings[@]} > 0)) || fail "no settings found in $chain"

status=0
play_through "$work/as-written.wav"
"$render" "$voice" "$work/render.wav" "${settings[@]}" --bits 32f >"$work/render.log" 2>&1 || { cat "$work/render.log"; exit 1; }
echo -n "the chain as written (${settings[*]}): "
python3 "$here/audio_compare.py" level "$work/as-written.wav" "$work/render.wav" --align --at-most 48000 --within 0.5 || status=1

# Settings changed while it runs, as a user would with pw-cli.
timeout 5 pw-cli set-param "$(node_id wraithtone_microphone.capture)" Props '{ params = [ "ghost:output" -6.0 "ghost:type" 1.0 ] }' >/dev/null
play_through "$work/changed.wav"
"$render" "$voice" "$work/render-changed.wav" "${settings[@]}" --set output=-6 --set type=1 --bits 32f >"$work/render.log" 2>&1 ||
    { cat "$work/render.log"; exit 1; }
echo -n "OUTPUT -6 dB and TYPE Banshee set while it runs: "
python3 "$here/audio_compare.py" level "$work/changed.wav" "$work/render-changed.wav" --align --at-most 48000 --within 0.5 || status=1

kill -0 "$chain_pid" 2>/dev/null || fail "the filter chain is gone"
((status == 0)) || fail "the filter chain did not sound as the renderer does"
