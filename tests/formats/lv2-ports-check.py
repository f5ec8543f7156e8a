#!/usr/bin/env python3
"""What an LV2 host reads of the bundle, through lilv's own lv2info: for each plug-in (stereo and
mono), its audio ports, a control input per parameter with its range, default and hints, the
enabled and free-wheeling inputs, the latency output, an optional MIDI input, no feature a simple
host would have to give, and the factory presets.

    lv2-ports-check.py BUNDLE_FOLDER STEREO_URI MONO_URI
"""
import os
import re
import subprocess
import sys

bundle, stereo, mono = sys.argv[1:4]
env = dict(os.environ, LV2_PATH=os.path.dirname(os.path.abspath(bundle)))

# symbol: (minimum, maximum, default, properties that must be there)
controls = {
    "haunt": (0, 1, 0.5, set()),
    "whisper": (0, 1, 0.5, set()),
    "drift": (0, 1, 0.5, set()),
    "space": (0, 1, 0.5, set()),
    "type": (0, 3, 0, {"enumeration", "integer"}),
    "live": (0, 1, 0, {"toggled"}),
    "mix": (0, 1, 1, set()),
    "input": (-24, 24, 0, set()),
    "output": (-24, 24, 0, set()),
    "enabled": (0, 1, 1, {"toggled", "connectionOptional"}),
    "freeWheeling": (0, 1, 0, {"toggled", "connectionOptional"}),
}
failures = []


def ports_of(text):
    ports = {}
    for block in re.split(r"\n\tPort \d+:\n", text)[1:]:
        fields = {}
        key = None
        for line in block.splitlines():
            match = re.match(r"\t\t(\w[\w ]*?):\s*(.*)$", line)
            if match:
                key = match.group(1)
                fields.setdefault(key, [])
                if match.group(2):
                    fields[key].append(match.group(2).strip())
            elif key and line.strip():
                fields[key].append(line.strip())
        symbol = fields.get("Symbol", ["?"])[0]
        ports[symbol] = fields
    return ports


def short(uris):
    return {u.rsplit("#", 1)[-1] for u in uris}


for uri, channels in ((stereo, 2), (mono, 1)):
    result = subprocess.run(["lv2info", uri], env=env, capture_output=True, text=True)
    text = result.stdout
    if result.returncode != 0 or "Port 0:" not in text:
        failures.append(f"{uri}: lv2info found no plug-in ({result.stderr.strip()})")
        continue
    if "Required Features" in text:
        required = re.match(r"((?:\s+\S+://\S+)+)", text.split("Required Features:")[1]).group(1).split()
        failures.append(f"{uri}: requires {required}")
    ports = ports_of(text)

    audio_in = [s for s, f in ports.items() if short(f["Type"]) == {"AudioPort", "InputPort"}]
    audio_out = [s for s, f in ports.items() if short(f["Type"]) == {"AudioPort", "OutputPort"}]
    if len(audio_in) != channels or len(audio_out) != channels:
        failures.append(f"{uri}: {len(audio_in)} audio inputs and {len(audio_out)} outputs, {channels} each expected")

    inputs = {s for s, f in ports.items() if short(f["Type"]) == {"ControlPort", "InputPort"}}
    if inputs != set(controls):
        failures.append(f"{uri}: control inputs {sorted(inputs)}, expected {sorted(controls)}")
    for symbol, (low, high, default, properties) in controls.items():
        fields = ports.get(symbol)
        if fields is None:
            continue
        numbers = [float(fields.get(k, ["nan"])[0]) for k in ("Minimum", "Maximum", "Default")]
        if numbers != [low, high, default]:
            failures.append(f"{uri}: {symbol} runs {numbers[0]} to {numbers[1]} from {numbers[2]}, expected {low} to {high} from {default}")
        missing = properties - short(fields.get("Properties", []))
        if missing:
            failures.append(f"{uri}: {symbol} lacks {sorted(missing)}")

    points = dict(re.findall(r'(\d+\.\d+) = "(\w+)"', text))
    if points != {"0.0": "Ghost", "1.0": "Banshee", "2.0": "Restless", "3.0": "Lingering"}:
        failures.append(f"{uri}: type's scale points {points}")

    latency = ports.get("latency", {})
    if short(latency.get("Type", [])) != {"ControlPort", "OutputPort"} or "reportsLatency" not in short(latency.get("Properties", [])):
        failures.append(f"{uri}: no latency output that reports the latency")
    midi = ports.get("midi_in", {})
    if "AtomPort" not in short(midi.get("Type", [])) or "connectionOptional" not in short(midi.get("Properties", [])):
        failures.append(f"{uri}: no optional MIDI input")

    presets = text.split("Presets:")[1].split("\n\n")[0].strip().splitlines() if "Presets:" in text else []
    if len(presets) != 14:
        failures.append(f"{uri}: {len(presets)} presets, 14 expected")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
