#!/usr/bin/env bash
# Loads the LV2 bundle in jalv on a dummy JACK server, lets it run, and checks what jalv reports.
set -euo pipefail
bundle="$1"
uri="$2"

server="wrtx-check-$$"
log="$(mktemp)"
jack_log="$(mktemp)"
cleanup() {
    [[ -n "${jack_pid:-}" ]] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    rm -f "$log" "$jack_log"
}
trap cleanup EXIT

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$jack_log" 2>&1 &
jack_pid=$!

for _ in $(seq 50); do
    JACK_DEFAULT_SERVER="$server" jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done

# Let it process audio for a few seconds, list its controls, quit at the end of input.
jalv_status=0
(sleep 3; echo "controls"; sleep 1) |
    LV2_PATH="$(dirname "$bundle")" JACK_DEFAULT_SERVER="$server" timeout 30 jalv -p "$uri" >"$log" 2>&1 || jalv_status=$?

status=0
((jalv_status == 0)) || { echo "jalv ended with status $jalv_status"; status=1; }
grep -q "Plugin: *$uri" "$log" || { echo "jalv did not load $uri"; status=1; }
grep -q "Sample rate: *48000 Hz" "$log" || { echo "jalv did not run the plug-in at 48 kHz"; status=1; }
for control in haunt whisper drift space type live mix input output bypass; do
    grep -q "wraithtone_effect_$control = " "$log" || { echo "jalv shows no control for $control"; status=1; }
done

if ((status)); then
    echo "--- jalv said:"; cat "$log"
    echo "--- jackd said:"; cat "$jack_log"
fi
exit $status
