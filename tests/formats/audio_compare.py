#!/usr/bin/env python3
"""Measures what a host made of the voice against what the renderer makes of it at the same
settings. Reads any file sox reads; needs nothing but Python and sox.

    audio_compare.py level HOST.wav RENDER.wav [--skip SAMPLES] [--align [--at-most SAMPLES]] [--within DB]
        The host's level against the render's, in dB, over the render's length: HOST read from
        SKIP samples on (a host that did not compensate the latency), or from where it lines up
        best with the render (--align: a real-time host's own delay is not known to the sample;
        with --at-most, fails when the render lines up later than that in HOST). Prints the offset
        used, the level difference and the correlation of the two envelopes; with --within, fails
        unless the level is within DB and the envelopes correlate (0.9).
    audio_compare.py swell FILE VOICE LATENCY
        The level (dBFS) of FILE in the 1.8 s before the voice, which comes LATENCY samples late:
        where HAUNT's swell rises, and nothing else sounds.
"""
import array
import math
import subprocess
import sys


def read(path):
    """The channels of a file as lists of floats."""
    channels = int(subprocess.run(["soxi", "-c", path], capture_output=True, text=True, check=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    return [samples[c::channels] for c in range(channels)]


def mono(channels):
    """The channels mixed to one, as a mono track hears them."""
    n = min(len(c) for c in channels)
    return [sum(c[i] for c in channels) / len(channels) for i in range(n)]


def envelope(signal, frame):
    """RMS per frame of `frame` samples."""
    return [math.sqrt(sum(v * v for v in signal[i:i + frame]) / frame) for i in range(0, len(signal) - frame + 1, frame)]


def correlation(a, b):
    n = min(len(a), len(b))
    if n == 0:
        return 0.0
    ma, mb = sum(a[:n]) / n, sum(b[:n]) / n
    num = sum((a[i] - ma) * (b[i] - mb) for i in range(n))
    den = math.sqrt(sum((a[i] - ma) ** 2 for i in range(n)) * sum((b[i] - mb) ** 2 for i in range(n)))
    return num / den if den > 0 else 0.0


def energy(signal):
    return sum(v * v for v in signal)


def db(ratio):
    return 10 * math.log10(ratio) if ratio > 0 else -999.0


def best_offset(host, render, frame):
    """The whole-frame offset of `render` in `host` whose envelopes correlate best, refined to the
    sample by the waveform around that place."""
    eh, er = envelope(host, frame), envelope(render, frame)
    best = max(range(0, max(1, len(eh) - len(er) // 2)), key=lambda k: correlation(eh[k:], er))
    coarse = best * frame
    # Refine within two frames on the waveform's first loud stretch.
    start = max(range(len(render) // frame), key=lambda k: er[k] if k < len(er) else 0) * frame
    window = render[start:start + 4 * frame]
    candidates = range(max(0, coarse - 2 * frame), coarse + 2 * frame)
    return max(candidates, key=lambda o: sum(window[i] * host[o + start + i] for i in range(len(window)) if o + start + i < len(host)))


def level(host_path, render_path, skip, align, within, at_most):
    host, render = mono(read(host_path)), mono(read(render_path))
    offset = best_offset(host, render, 480) if align else skip
    aligned = host[offset:offset + len(render)]
    if len(aligned) < len(render):
        aligned = aligned + [0.0] * (len(render) - len(aligned))
    difference = db(energy(aligned) / energy(render)) if energy(render) > 0 else -999.0
    shape = correlation(envelope(aligned, 480), envelope(render, 480))
    print(f"offset {offset} samples, level {difference:+.2f} dB against the render, envelope correlation {shape:.3f}")
    in_time = at_most is None or offset <= at_most
    if not in_time:
        print(f"the host's output comes {offset} samples late, more than {at_most}")
    return in_time and (within is None or (abs(difference) <= within and shape >= 0.9))


def swell(path, voice_path, latency):
    voice = mono(read(voice_path))
    onset = next(i for i, v in enumerate(voice) if abs(v) > 0.01)
    rate = int(subprocess.run(["soxi", "-r", path], capture_output=True, text=True, check=True).stdout)
    signal = mono(read(path))
    start = max(0, latency + onset - int(1.8 * rate))
    part = signal[start:latency + onset]
    print(f"{db(energy(part) / max(1, len(part))):.1f}")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "level":
        args = sys.argv[2:]
        skip = int(args[args.index("--skip") + 1]) if "--skip" in args else 0
        within = float(args[args.index("--within") + 1]) if "--within" in args else None
        at_most = int(args[args.index("--at-most") + 1]) if "--at-most" in args else None
        sys.exit(0 if level(args[0], args[1], skip, "--align" in args, within, at_most) else 1)
    elif command == "swell":
        swell(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit(__doc__)
