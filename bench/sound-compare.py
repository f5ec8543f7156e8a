#!/usr/bin/env python3
"""Compares two folders of renders made from the same voice with the same settings (before and after a
change to how the sound is computed): the peak difference, the pitch track in every 10 ms frame that
has a pitch in both, the integrated loudness and the energy above 20 kHz (where the rate has any).
Usage: sound-compare.py BEFORE_DIR AFTER_DIR"""
import os, struct, sys
import numpy as np


def read_wav(path):
    data = open(path, 'rb').read()
    pos, fmt, rate, chans, bits, body = 12, None, None, None, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if tag == b'fmt ':
            fmt, chans, rate = struct.unpack('<HHI', chunk[:8])
            bits = struct.unpack('<H', chunk[14:16])[0]
            if fmt == 0xFFFE:
                fmt = struct.unpack('<H', chunk[24:26])[0]
        elif tag == b'data':
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt == 3 and bits == 32:
        x = np.frombuffer(body, dtype='<f4').astype(np.float64)
    elif fmt == 1 and bits == 24:
        b = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        v = b[:, 0] | (b[:, 1] << 8) | (b[:, 2] << 16)
        x = (np.where(v >= 1 << 23, v - (1 << 24), v) / float(1 << 23))
    elif fmt == 1 and bits == 16:
        x = np.frombuffer(body, dtype='<i2') / 32768.0
    else:
        raise SystemExit(f'{path}: unsupported WAV (format {fmt}, {bits} bits)')
    return x.reshape(-1, chans), rate


def biquad(x, b, a):
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        out = b[0] * v + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def k_weighted(x, rate):
    from math import tan, pi, sqrt
    # BS.1770's two stages, designed for the rate (the published 48 kHz coefficients come out of this).
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = tan(pi * f0 / rate); vh = 10 ** (g / 20); vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    b1 = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    a1 = [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    f0, q = 38.13547087602444, 0.5003270373238773
    k = tan(pi * f0 / rate)
    a2 = [1, 2 * (k * k - 1) / (1 + k / q + k * k), (1 - k / q + k * k) / (1 + k / q + k * k)]
    b2 = [1, -2, 1]
    try:
        from scipy.signal import lfilter
        return lfilter(b2, a2, lfilter(b1, a1, x))
    except ImportError:
        return biquad(biquad(x, b1, a1), b2, a2)


def loudness(x, rate):
    z = np.stack([k_weighted(x[:, c], rate) for c in range(x.shape[1])], axis=1) ** 2
    block, step = int(0.4 * rate), int(0.1 * rate)
    powers = np.array([z[i:i + block].mean(axis=0).sum() for i in range(0, len(z) - block + 1, step)])
    if len(powers) == 0:
        return float('-inf')
    lk = -0.691 + 10 * np.log10(np.maximum(powers, 1e-20))
    gated = powers[lk > -70]
    if len(gated) == 0:
        return float('-inf')
    rel = -0.691 + 10 * np.log10(gated.mean()) - 10
    gated = powers[(lk > -70) & (lk > rel)]
    return -0.691 + 10 * np.log10(gated.mean())


def pitch_track(x, rate):
    """f0 in Hz per 10 ms frame (a 40 ms window), or 0 where the frame has no clear pitch: a dip of
    YIN's difference function under 0.2, and the frames on either side within a semitone of it
    (a voiced stretch, not a reverberant blur that a tracker reads one way or the other)."""
    mono = x.mean(axis=1)
    hop, win = int(0.01 * rate), int(0.04 * rate)
    lo, hi = int(rate / 500), int(rate / 70)
    track = []
    for start in range(0, len(mono) - win - hi - 2, hop):
        seg = mono[start:start + win + hi + 2]
        frame = seg[:win]
        energy = np.dot(frame, frame)
        if energy < 1e-6 * win:
            track.append(0.0); continue
        # The normalised difference function of YIN (from an FFT correlation), its first dip under 0.2.
        size = 1 << int(np.ceil(np.log2(2 * len(seg))))
        acf = np.fft.irfft(np.fft.rfft(seg, size) * np.conj(np.fft.rfft(frame, size)), size)[:hi + 2]
        sq = np.concatenate([[0.0], np.cumsum(seg * seg)])
        shifted = sq[win:win + hi + 2] - sq[:hi + 2]
        d = energy + shifted - 2 * acf
        cum = np.cumsum(d[1:]) / np.arange(1, len(d))
        nd = np.concatenate([[1.0], d[1:] / np.maximum(cum, 1e-20)])
        tau = next((t for t in range(lo, hi) if nd[t] < 0.2 and nd[t] <= nd[t + 1]), None)
        if tau is None:
            track.append(0.0); continue
        a, b, c = nd[tau - 1], nd[tau], nd[tau + 1]
        shift = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
        track.append(rate / (tau + shift))
    track = np.array(track)
    steady = np.zeros_like(track)
    for i in range(1, len(track) - 1):
        if track[i - 1] > 0 and track[i] > 0 and track[i + 1] > 0:
            if abs(12 * np.log2(track[i - 1] / track[i])) < 1 and abs(12 * np.log2(track[i + 1] / track[i])) < 1:
                steady[i] = track[i]
    return steady


def energy_above_20k(x, rate):
    """The energy above 20 kHz in dB (of the sum of squared spectrum magnitudes), None below 44.1 kHz."""
    if rate <= 40000:
        return None
    spectrum = np.fft.rfft(x.mean(axis=1))
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return 10 * np.log10((np.abs(spectrum[freqs > 20000]) ** 2).sum() + 1e-30)


def main():
    before, after = sys.argv[1], sys.argv[2]
    worst_peak, worst_pitch, worst_lu, worst_hf = -999.0, 0.0, 0.0, -999.0
    print(f'{"render":24} {"peak diff dBFS":>14} {"pitch frames":>12} {"max |d| st":>10} {"LUFS before":>11} {"after":>7} {"d LU":>6} {">20k d dB":>9}')
    for name in sorted(f for f in os.listdir(before) if f.endswith('.wav')):
        a, rate = read_wav(os.path.join(before, name))
        b, _ = read_wav(os.path.join(after, name))
        n = min(len(a), len(b))
        diff = np.abs(a[:n] - b[:n]).max() if n else 0.0
        if len(a) != len(b):
            diff = max(diff, np.abs(a[n:]).max(initial=0.0), np.abs(b[n:]).max(initial=0.0))
        peak_db = 20 * np.log10(max(diff, 1e-12))
        pa, pb = pitch_track(a[:n], rate), pitch_track(b[:n], rate)
        both = (pa > 0) & (pb > 0)
        dst = np.abs(12 * np.log2(pb[both] / pa[both])) if both.any() else np.array([0.0])
        la, lb = loudness(a, rate), loudness(b, rate)
        ha, hb = energy_above_20k(a, rate), energy_above_20k(b, rate)
        hf = f'{hb - ha:9.2f}' if ha is not None else f'{"-":>9}'
        print(f'{name[:-4]:24} {peak_db:14.1f} {both.sum():12d} {dst.max():10.3f} {la:11.2f} {lb:7.2f} {lb - la:6.2f} {hf}')
        worst_peak, worst_pitch = max(worst_peak, peak_db), max(worst_pitch, dst.max())
        worst_lu = max(worst_lu, abs(lb - la))
        if ha is not None:
            worst_hf = max(worst_hf, hb - ha)
    hf_text = f', energy above 20 kHz {worst_hf:+.2f} dB' if worst_hf > -999.0 else ''
    print(f'worst: peak difference {worst_peak:.1f} dBFS, pitch {worst_pitch:.3f} semitone, loudness {worst_lu:.2f} LU{hf_text}')


if __name__ == '__main__':
    main()
