#!/usr/bin/python3
"""Plays a file into JACK ports and records other ports at the same time, sample for sample in the
server's cycles: what a singer's session does to a plug-in in a real-time host. Needs Debian's
python3-jack-client and python3-numpy (for the system's Python).

    jack_play_record.py IN.f32 CHANNELS OUT.f32 SECONDS --play PORT... --record PORT...

IN.f32 is raw interleaved 32-bit float at the server's rate (sox makes it); the recording is
written the same way, as many channels as ports recorded.
"""
import sys
import threading

import jack
import numpy

source, channels, target, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
play = sys.argv[sys.argv.index("--play") + 1:sys.argv.index("--record")]
record = sys.argv[sys.argv.index("--record") + 1:]

signal = numpy.fromfile(source, dtype=numpy.float32).reshape(-1, channels)
client = jack.Client("player")
outs = [client.outports.register(f"out_{i + 1}") for i in range(len(play))]
ins = [client.inports.register(f"in_{i + 1}") for i in range(len(record))]
total = int(seconds * client.samplerate)
recorded = numpy.zeros((total, len(record)), dtype=numpy.float32)
position = [0]
started, done = threading.Event(), threading.Event()


@client.set_process_callback
def process(frames):
    if not started.is_set():
        for port in outs:
            port.get_array()[:] = 0.0
        return
    start = position[0]
    for k, port in enumerate(outs):
        block = signal[start:start + frames, k % channels]
        buffer = port.get_array()
        buffer[:len(block)] = block
        buffer[len(block):] = 0.0
    n = max(0, min(frames, total - start))
    for k, port in enumerate(ins):
        recorded[start:start + n, k] = port.get_array()[:n]
    position[0] = start + frames
    if position[0] >= total:
        done.set()


with client:
    # Connected before a sample is played: the recording starts where the playing does.
    for port, other in zip(outs, play):
        client.connect(port, other)
    for port, other in zip(ins, record):
        client.connect(other, port)
    started.set()
    if not done.wait(seconds + 30):
        sys.exit("the server stopped running")
recorded.tofile(target)
