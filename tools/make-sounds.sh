#!/usr/bin/env bash
# Synthesizes the four alert sounds with SoX (Debian package sox) and python3.
# The results are committed; run this only to change them.
#
# Every file is RIFF WAVE, PCM, 2 channels, 16 bits: a 16-byte fmt chunk, the
# data chunk, then a small LIST/INFO chunk. The alerts are 44100 Hz and peak
# close to full scale; "Ding" and "Ta Da" are 22050 Hz and quieter.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/resources/sounds
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# -R: same output on every run; -D: no dither, so the files are reproducible.
SOX="sox -R -D -V1"
RATE=44100
PARTS=()

# note START DURATION FREQUENCY AMPLITUDE ATTACK [PARTIAL...]
# One struck or blown note: each PARTIAL is RATIO:LEVEL:DECAY, a sine at
# RATIO x FREQUENCY, LEVEL x AMPLITUDE loud, fading out exponentially over
# DECAY seconds, and cut off after DURATION. The note starts START seconds in.
note() {
    local start=$1 dur=$2 freq=$3 amp=$4 attack=$5
    shift 5
    local spec ratio level decay f file
    for spec in "$@"; do
        IFS=: read -r ratio level decay <<<"$spec"
        f=$(awk "BEGIN { print $freq * $ratio }")
        file=$WORK/part${#PARTS[@]}.wav
        # Logarithmic fade: an exponential decay of 50 dB over its length.
        $SOX -n -r $RATE -c 1 -e floating-point -b 32 "$file" \
            synth "$decay" sine "$f" vol "$(awk "BEGIN { print $amp * $level }")" \
            fade l "$attack" "$decay" "$(awk "BEGIN { print $decay - $attack }")" \
            trim 0 "$dur" pad "$start"
        PARTS+=("$file")
    done
}

# blown START DURATION FREQUENCY AMPLITUDE ATTACK RELEASE
# A brass-like note: six harmonics at 1/n, a soft attack, held, then released.
blown() {
    local start=$1 dur=$2 freq=$3 amp=$4 attack=$5 release=$6 n file
    for n in 1 2 3 4 5 6; do
        file=$WORK/part${#PARTS[@]}.wav
        $SOX -n -r $RATE -c 1 -e floating-point -b 32 "$file" \
            synth "$dur" sine "$(awk "BEGIN { print $freq * $n }")" \
            vol "$(awk "BEGIN { print $amp / $n }")" \
            fade q "$attack" "$dur" "$release" pad "$start"
        PARTS+=("$file")
    done
}

# finish NAME FRAMES PEAK_DB [EFFECT...]
# Mixes the notes collected so far into a stereo file of exactly FRAMES frames,
# with a short room echo, a 30 ms fade at the very end and its peak at PEAK_DB
# below full scale, then appends the LIST/INFO chunk.
finish() {
    local name=$1 frames=$2 peak=$3 raw=$WORK/$1.wav
    local silence=$WORK/silence.wav inputs=() p
    $SOX -n -r $RATE -c 1 -e floating-point -b 32 "$silence" trim 0 "${frames}s"
    for p in "$silence" "${PARTS[@]}"; do inputs+=(-v 1 "$p"); done
    $SOX -m "${inputs[@]}" -r $RATE -c 2 -e signed-integer -b 16 "$raw" \
        reverb 25 60 35 70 8 -4 trim 0 "${frames}s" fade t 0 "${frames}s" 0.03 \
        gain -n "$peak"
    python3 - "$raw" "$OUT/$name.wav" "$name" "$frames" <<'EOF'
import struct, sys
src, dst, name, frames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
data = open(src, "rb").read()
# SoX writes the plain canonical layout; anything else would need a real walk.
assert data[0:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "unexpected header"
assert struct.unpack_from("<I", data, 16)[0] == 16, "fmt chunk is not 16 bytes"
tag, channels, rate, byterate, align, bits = struct.unpack_from("<HHIIHH", data, 20)
assert (tag, channels, bits, align) == (1, 2, 16, 4), "unexpected format"
assert data[36:40] == b"data"
size = struct.unpack_from("<I", data, 40)[0]
assert size == frames * 4 and len(data) == 44 + size, "unexpected data length"

def text(cid, value):
    body = value.encode("ascii") + b"\0"
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")

info = b"INFO" + text(b"INAM", name) + text(b"ISFT", "tools/make-sounds.sh")
out = bytearray(data) + b"LIST" + struct.pack("<I", len(info)) + info
struct.pack_into("<I", out, 4, len(out) - 8)
open(dst, "wb").write(out)
EOF
    PARTS=()
}

# A struck chime bar: a strong fundamental, weaker and quicker upper partials.
CHIME=(1:1:1.6 2:0.3:0.7 3:0.12:0.4 4.2:0.06:0.18)
E5=659.26
C5=523.25

# Alert (short), 1.470 s: a two-tone chime, high then low.
RATE=44100
note 0.00 1.47 $E5 0.5 0.004 "${CHIME[@]}"
note 0.42 1.05 $C5 0.5 0.004 "${CHIME[@]}"
finish alert_short 64827 -0.2

# Alert (long), 2.932 s: the same chime twice, the second one left to ring.
note 0.00 1.20 $E5 0.5 0.004 "${CHIME[@]}"
note 0.42 1.20 $C5 0.5 0.004 "${CHIME[@]}"
note 1.20 1.73 $E5 0.5 0.004 "${CHIME[@]}"
note 1.62 1.31 $C5 0.5 0.004 "${CHIME[@]}"
finish alert_long 129301 -0.2

# Ding, 0.916 s: one small bell, with the inharmonic partials of a bell.
RATE=22050
note 0.00 0.916 1046.5 0.5 0.002 1:1:3 2:0.45:1.6 2.76:0.3:0.9 5.4:0.12:0.35 8.93:0.05:0.15
finish ding 20198 -14.42

# Ta Da, 1.939 s: a quick rising arpeggio into a held major chord.
blown 0.00 0.13 392.00 0.3 0.01 0.04
blown 0.11 0.13 523.25 0.3 0.01 0.04
blown 0.22 0.13 659.26 0.3 0.01 0.04
for f in 523.25 659.26 783.99 1046.5; do
    blown 0.33 1.60 $f 0.25 0.03 1.1
done
finish tada 42755 -10.75

ls -l "$OUT"
