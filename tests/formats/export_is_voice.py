#!/usr/bin/env python3
"""Whether a DAW's export is the voice itself: the same signal at the same place and level, and
silence after it (the plug-in at MIX 0, its latency compensated). The track is mono into the
plug-in's stereo bus, so a second channel may carry nothing at all; anything else in it fails.

    export_is_voice.py VOICE.wav EXPORT.wav
"""
import math
import struct
import sys
import wave


def read(path):
    with wave.open(path) as w:
        n, ch, width = w.getnframes(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(n)
    if width == 2:
        samples = [v / 32768.0 for v in struct.unpack(f"<{n * ch}h", data)]
    else:
        assert width == 3
        samples = [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(data), 3)]
    return [samples[i::ch] for i in range(ch)]


voice = read(sys.argv[1])[0]
export = read(sys.argv[2])
status = 0
for index, channel in enumerate(export):
    n = len(voice)
    if len(channel) < n:
        print(f"channel {index + 1}: {len(channel)} samples exported, {n} expected")
        status = 1
        continue
    dot = sum(a * b for a, b in zip(voice, channel[:n]))
    energy_voice = sum(a * a for a in voice)
    energy_out = sum(b * b for b in channel[:n])
    correlation = dot / math.sqrt(energy_voice * energy_out) if energy_out > 0 else 0.0
    gain_db = 10 * math.log10(energy_out / energy_voice) if energy_out > 0 else -999
    tail = max((abs(v) for v in channel[n:]), default=0.0)
    print(f"channel {index + 1}: correlation {correlation:.6f} with the voice, level {gain_db:+.2f} dB, tail peak {tail:.2e}")
    matches = correlation > 0.999 and -0.5 < gain_db < 0.5
    silent = energy_out < 1e-12
    if not (matches or (index > 0 and silent)) or tail > 1e-3:
        status = 1
if status:
    print("the export is not the voice: the session's MIX 0 did not come back, or the audio did not pass")
sys.exit(status)
