#!/usr/bin/env bash
# A real DAW: Ardour, headless, puts the LV2 on a track, sets MIX to 0 and saves the session; the
# voice sample goes onto the track; Ardour's exporter then opens the saved session again and
# renders it. With the setting restored the export is the voice itself (Ardour compensates the
# plug-in's latency); with it lost it would be the effect at its default, fully wet.
set -euo pipefail
bundle="$(realpath "$1")"
uri="$2"
voice="$(realpath "$3")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" LV2_PATH="$(dirname "$bundle")"
mkdir -p "$HOME"
session="$work/ghost"  # Ardour names its interchange folder after the session folder

cat >"$work/create.lua" <<'EOF'
local dir, uri = arg[1], arg[2]
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session (dir, "ghost", 48000)
assert (s, "the session was not created")
local tracks = s:new_audio_track (1, 2, nil, 1, "Voice", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local plugin = ARDOUR.LuaAPI.new_plugin (s, uri, ARDOUR.PluginType.LV2, "")
assert (not plugin:isnil (), "the plug-in did not load")
tracks:front ():add_processor_by_index (plugin, 0, nil, true)
-- Our parameters are control ports: found by their names.
local automatable = plugin:to_automatable ()
local set = false
for param in automatable:all_automatable_params ():iter () do
  local control = automatable:automation_control (param, false)
  if control:name () == "Mix" then
    control:set_value (0, PBD.GroupControlDisposition.NoGroup)
    set = true
  end
  control = nil
end
assert (set, "no mix parameter")
-- The value reaches the plug-in only while it processes.
ARDOUR.LuaAPI.wait_for_process_callback (8, 2000)
s:save_state ("", false, false, false, false, false)
print ("saved")
tracks = nil plugin = nil automatable = nil s = nil
collectgarbage ()
close_session ()
EOF

timeout 120 ardour7-lua "$work/create.lua" "$session" "$uri" >"$work/create.log" 2>&1 || true
grep -q '^saved$' "$work/create.log" || { echo "Ardour did not save a session with the plug-in:"; cat "$work/create.log"; exit 1; }

# Ardour 7 has no headless import: the voice goes in as a source, a whole-file region and a region
# on the track's playlist (session times count 282240000 per second).
cp "$voice" "$session/interchange/ghost/audiofiles/voice.wav"
python3 - "$session/ghost.ardour" "$voice" <<'EOF'
import sys, wave
import xml.etree.ElementTree as ET
path, voice = sys.argv[1], sys.argv[2]
with wave.open(voice) as w:
    assert w.getframerate() == 48000 and w.getnchannels() == 1
    frames = w.getnframes()
tree = ET.parse(path)
root = tree.getroot()
ids = int(root.get("id-counter"))
source_id, whole_id, region_id, range_id = (str(ids + i) for i in range(4))
root.set("id-counter", str(ids + 4))
length = f"a{frames * 5880}@a0"  # a duration: its length, then where it is measured from
end = f"a{(frames + 5 * 48000) * 5880}"  # the hall's tail after the voice
ET.SubElement(root.find("Sources"), "Source", {
    "name": "voice.wav", "type": "audio", "flags": "", "id": source_id, "captured-for": "",
    "take-id": "", "channel": "0", "origin": "", "natural-position": "a0", "gain": "1"})
region = {
    "name": "voice", "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "automatic": "0",
    "whole-file": "1", "import": "0", "external": "0", "sync-marked": "0", "left-of-split": "0",
    "right-of-split": "0", "hidden": "0", "position-locked": "0", "valid-transients": "0",
    "start": "a0", "length": length, "position": "a0", "sync-position": "a0", "ancestral-start": "a0",
    "ancestral-length": "a0@a0", "stretch": "1", "shift": "1", "layering-index": "0", "tags": "",
    "scale-amplitude": "1", "envelope-active": "0", "default-fade-in": "0", "default-fade-out": "0",
    "fade-in-active": "1", "fade-out-active": "1", "id": whole_id, "type": "audio",
    "first-edit": "nothing", "source-0": source_id, "master-source-0": source_id, "channels": "1"}
ET.SubElement(root.find("Regions"), "Region", region)
playlist = next(p for p in root.find("Playlists") if p.get("name") == "Voice")
ET.SubElement(playlist, "Region", dict(region, **{"whole-file": "0", "id": region_id}))
ET.SubElement(root.find("Locations"), "Location", {
    "id": range_id, "name": "session", "start": "a0", "end": end, "flags": "IsSessionRange",
    "locked": "0", "timestamp": "0", "cue": "0"})
tree.write(path, encoding="UTF-8", xml_declaration=True)
EOF

timeout 300 ardour7-export -b 24 -o "$work/export.wav" "$session" ghost >"$work/export.log" 2>&1 || true
[[ -s "$work/export.wav" ]] || { echo "Ardour exported nothing:"; cat "$work/export.log"; exit 1; }

# The export against the voice: the same signal at the same place and level, and silence after it.
python3 "$(dirname "$0")/export_is_voice.py" "$voice" "$work/export.wav"
