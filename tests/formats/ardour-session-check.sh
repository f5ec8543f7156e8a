#!/usr/bin/env bash
# A session saved in Ardour by the build before the LV2 plug-in had control ports (the fixture: the
# stereo plug-in on a mono voice track, with HAUNT, WHISPER, SPACE, TYPE, MIX and OUTPUT moved, MIX
# at 0) opened by this build: Ardour's exporter renders it, and since MIX 0 came back with the
# session the export is the voice itself, in place. Ardour then opens it, lets it run and saves it
# again: the plug-in's state it saves is the one the session held, unchanged, though Ardour's own
# ports for the new controls stand at their defaults.
#   ardour-session-check.sh FIXTURE_SESSION BUNDLE VOICE
set -euo pipefail
fixture="$(realpath "$1")"
bundle="$(realpath "$2")"
voice="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" LV2_PATH="$(dirname "$bundle")"
mkdir -p "$HOME"

# The session's folders, which the fixture leaves out but for the plug-in's state, and its audio.
session="$work/ghost"
cp -r "$fixture" "$session"
mkdir -p "$session"/{peaks,dead,externals,export,analysis} "$session/interchange/ghost/midifiles" "$session/interchange/ghost/audiofiles"
cp "$voice" "$session/interchange/ghost/audiofiles/voice.wav"
saved_state="$(python3 "$here/lv2_state_xml.py" "$fixture"/plugins/*/state*/state.ttl)"

timeout 300 ardour7-export -b 24 -o "$work/export.wav" "$session" ghost >"$work/export.log" 2>&1 || true
[[ -s "$work/export.wav" ]] || { echo "Ardour exported nothing:"; cat "$work/export.log"; exit 1; }
python3 "$here/export_is_voice.py" "$voice" "$work/export.wav"

cat >"$work/resave.lua" <<'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session (arg[1], "ghost")
assert (s, "the session did not open")
ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
s:save_state ("", false, false, false, false, false)
print ("saved")
s = nil
collectgarbage ()
close_session ()
LUA
timeout 120 ardour7-lua "$work/resave.lua" "$session" >"$work/resave.log" 2>&1 || true
grep -q '^saved$' "$work/resave.log" || { echo "Ardour did not save the session again:"; cat "$work/resave.log"; exit 1; }

# The state the session now names for the plug-in.
state_dir="$(sed -n 's/.*<lv2 [^>]*state-dir="\([^"]*\)".*/\1/p' "$session/ghost.ardour" | head -1)"
resaved_state="$(python3 "$here/lv2_state_xml.py" "$session"/plugins/*/"$state_dir"/state.ttl)"
if [[ "$resaved_state" != "$saved_state" ]]; then
    echo "the plug-in's state changed when the session was opened and saved again:"
    echo "before: $saved_state"
    echo "after:  $resaved_state"
    exit 1
fi
echo "the plug-in's state came back unchanged ($state_dir)"
