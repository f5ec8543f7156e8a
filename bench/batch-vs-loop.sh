#!/usr/bin/env bash
# The batch renderer against what it replaces: a shell loop of single renders over the same
# dialogue lines (200 of 0.5 to 2 s, cut from the bundled voice with a fixed seed), both with the
# lead-in and tail a batch uses by default. Prints the wall time of each and their ratio, and
# checks that both made the same files. Run on a Release build (scripts/demo.sh makes one).
#
#   bench/batch-vs-loop.sh [RENDERER] [LINES]
set -euo pipefail
cd "$(dirname "$0")/.."
render="${1:-build/release/bin/wraithtone-render}"
count="${2:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/lines" "$count" resources/samples/voice.wav <<'PY'
import os, random, sys, wave
folder, count, source = sys.argv[1], int(sys.argv[2]), sys.argv[3]
os.makedirs(folder)
with wave.open(source) as voice:
    params, frames = voice.getparams(), voice.readframes(voice.getnframes())
rate, width = params.framerate, params.sampwidth * params.nchannels
random.seed(20)
for i in range(count):
    length = int(random.uniform(0.5, 2.0) * rate)
    start = random.randrange(0, params.nframes - length)
    with wave.open(os.path.join(folder, "line%03d.wav" % i), "wb") as line:
        line.setparams(params)
        line.writeframes(frames[start * width:(start + length) * width])
PY

seconds() { date +%s.%N; }

mkdir "$work/loop"
began=$(seconds)
for line in "$work"/lines/*.wav; do
    "$render" "$line" "$work/loop/$(basename "$line")" --lead-in auto --tail auto --quiet
done
loop=$(echo "$(seconds) - $began" | bc)

began=$(seconds)
"$render" --batch "$work/lines" "$work/batch" --quiet
batch=$(echo "$(seconds) - $began" | bc)

for line in "$work"/loop/*.wav; do
    cmp -s "$line" "$work/batch/$(basename "$line")" || { echo "the batch made another $(basename "$line")" >&2; exit 1; }
done

cores=$(nproc)
printf '%d lines of 0.5 to 2 s on %d cores: a loop of single renders %.1f s, one batch %.1f s, batch / loop %.2f\n' \
    "$count" "$cores" "$loop" "$batch" "$(echo "$batch / $loop" | bc -l)"
