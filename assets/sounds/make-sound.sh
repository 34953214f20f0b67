#!/usr/bin/env bash
# Synthesises one of the game's sounds with sox and encodes it with lame:
#   make-sound.sh NAME OUT.mp3
# Every effect starts and ends at silence; the two music tracks are built from whole bars whose last
# notes have died away before the end, so the loop joins silence to silence without a click.
set -euo pipefail

name="$1"
out="$2"
work="$(mktemp -d)"
trap '[[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"' EXIT

rate=44100
# -R: repeatable noise; -D: no dither, so the same script always gives the same samples.
sx() { sox -R -D "$@"; }
gen() { local file="$1"; shift; sx -n -r "$rate" -c 1 -b 16 "$work/$file" "$@"; }
# Applies the effects to IN, then fades the ends of the result to silence (IN OUT FADE_IN FADE_OUT
# EFFECT...). The fade runs in a second pass with the length spelled out: sox loses the length after
# reverb and would otherwise cut the sound short.
finish() {
    local in="$1" out="$2" fin="$3" fout="$4"; shift 4
    sx "$work/$in" "$work/finish.wav" "$@"
    local length; length=$(soxi -D "$work/finish.wav")
    sx "$work/finish.wav" "$work/$out" fade q "$fin" "$length" "$fout"
}

# Frequency of a note such as A4, C#5 or Bb3.
freq() {
    awk -v n="$1" 'BEGIN {
        split("C C# D D# E F F# G G# A A# B", names, " ");
        name = substr(n, 1, length(n) - 1); octave = substr(n, length(n)) + 0;
        sub("Db", "C#", name); sub("Eb", "D#", name); sub("Gb", "F#", name); sub("Ab", "G#", name); sub("Bb", "A#", name);
        for (i = 1; i <= 12; i++) if (names[i] == name) idx = i - 1;
        printf "%.3f", 440 * 2 ^ ((octave - 4) + (idx - 9) / 12);
    }'
}

# A voice renders a sequence "NOTE:BEATS ..." ("-" is a rest) into FILE, each note a plucked tone that
# fades out before the next begins.
voice() {
    local file="$1" beat="$2" kind="$3" gain="$4"; shift 4
    local parts=() i=0
    for step in "$@"; do
        local note="${step%%:*}" beats="${step##*:}"
        local dur; dur=$(awk -v b="$beats" -v t="$beat" 'BEGIN { printf "%.4f", b * t }')
        local part="$file.$i.wav"
        if [[ "$note" == "-" ]]; then
            gen "$part" trim 0 "$dur"
        else
            local f; f=$(freq "$note")
            local tail; tail=$(awk -v d="$dur" 'BEGIN { printf "%.4f", d * 0.6 }')
            case "$kind" in
                pluck) gen "$part" synth "$dur" pluck "$f" fade q 0.005 "$dur" "$tail" gain "$gain" ;;
                bell) gen "$part" synth "$dur" sine "$f" sine "$(awk -v f="$f" 'BEGIN{print f*2}')" \
                        remix - fade q 0.004 "$dur" "$tail" gain "$gain" ;;
                bass) gen "$part" synth "$dur" triangle "$f" fade q 0.01 "$dur" "$tail" lowpass 900 gain "$gain" ;;
            esac
        fi
        parts+=("$work/$part")
        i=$((i + 1))
    done
    sx "${parts[@]}" "$work/$file.wav"
}

# Music: melody, counter-melody and bass mixed, then a whole-loop fade of a few milliseconds at each
# end so both ends sit exactly on zero.
music() {
    local beat="$1"
    sx -m "$work/mel.wav" "$work/bass.wav" "$work/pad.wav" "$work/mix.wav" gain -n -3
    finish mix.wav out.wav 0.003 0.05 reverb 20 50 60
}

case "$name" in
    click)
        gen out.wav synth 0.06 sine 1500-900 fade q 0.002 0.06 0.05 gain -8 ;;
    brick)
        gen out.wav synth 0.22 sine 2093 sine 3136 remix - fade q 0.002 0.22 0.2 gain -10 ;;
    win)
        voice mel 0.11 bell -6 C5:1 E5:1 G5:1 C6:1 E6:1 G6:5
        voice bass 0.11 bell -12 -:4 C5:6 -:0.001
        voice pad 0.11 pluck -14 -:4 G4:6 -:0.001
        sx -m "$work/mel.wav" "$work/bass.wav" "$work/pad.wav" "$work/out0.wav" gain -n -2
        finish out0.wav out.wav 0.003 0.25 reverb 30 50 70 ;;
    wizard_done)
        voice mel 0.16 bell -6 G5:1 C6:1 E6:4
        finish mel.wav out.wav 0.003 0.3 reverb 40 50 80 ;;
    dog_shout)
        gen b1.wav synth 0.13 sawtooth 560-300 synth 0.13 brownnoise mix gain -6 lowpass 1400 highpass 180 \
            tremolo 30 40 fade q 0.01 0.13 0.08 gain -4
        gen gap.wav trim 0 0.09
        sx "$work/b1.wav" "$work/gap.wav" "$work/b1.wav" "$work/out0.wav"
        finish out0.wav out.wav 0.002 0.02 gain -n -3 ;;
    cat)
        gen m1.wav synth 0.22 sawtooth 420-780 lowpass 2200 fade q 0.04 0.22 0
        gen m2.wav synth 0.38 sawtooth 780-430 lowpass 1800 fade q 0 0.38 0.3
        sx "$work/m1.wav" "$work/m2.wav" "$work/m.wav"
        finish m.wav out.wav 0.005 0.05 gain -8 equalizer 1100 1q 6 tremolo 6 20 gain -n -4 ;;
    camera)
        gen c1.wav synth 0.025 whitenoise gain -6 highpass 2500 fade q 0.003 0.025 0.02 gain -6
        gen gap.wav trim 0 0.07
        gen c2.wav synth 0.05 whitenoise gain -6 highpass 1500 lowpass 6000 fade q 0.001 0.05 0.045 gain -8
        sx "$work/c1.wav" "$work/gap.wav" "$work/c2.wav" "$work/out.wav" ;;
    bus)
        gen h1.wav synth 0.32 sawtooth 311 sawtooth 392 remix - lowpass 1600 fade q 0.02 0.32 0.06 gain -10
        gen gap.wav trim 0 0.08
        gen h2.wav synth 0.5 sawtooth 311 sawtooth 392 remix - lowpass 1600 fade q 0.02 0.5 0.15 gain -10
        sx "$work/h1.wav" "$work/gap.wav" "$work/h2.wav" "$work/out.wav" ;;
    cleaning)
        gen out0.wav synth 0.9 pinknoise bandpass 3200 1.5q tremolo 9 90 fade q 0.05 0.9 0.2 gain -12
        finish out0.wav out.wav 0.01 0.05 gain -n -10 ;;
    shit_clean)
        voice mel 0.07 bell -8 C6:1 E6:1 G6:1 C7:4
        gen sw.wav synth 0.49 sine 900-2600 tremolo 24 60 fade q 0.01 0.49 0.3 gain -18
        sx -m "$work/mel.wav" "$work/sw.wav" "$work/out0.wav"
        finish out0.wav out.wav 0.002 0.1 gain -n -3 ;;
    bg)
        # Home: a gentle major-key lullaby at 92 beats a minute, 24 bars (about 63 s): the tune (A),
        # a second strain in the relative minor (B), the tune again with a new close, and a two-bar
        # turnaround that lands on the dominant so the loop falls back into the first bar.
        b=0.652
        a_mel=(E5:1 G5:1 A5:2 G5:1 E5:1 D5:2 C5:1 D5:1 E5:1 G5:1 E5:2 -:2
               E5:1 G5:1 A5:2 C6:1 A5:1 G5:2 E5:1 D5:1 C5:1 D5:1 C5:2 -:2)
        b_mel=(A5:1 C6:1 B5:1 A5:1 G5:2 E5:2 F5:1 A5:1 G5:1 F5:1 E5:3 -:1
               D5:1 F5:1 E5:1 D5:1 C5:2 A4:2 B4:1 D5:1 G5:1 F5:1 E5:2 D5:2)
        end_mel=(E5:1 G5:1 A5:2 G5:1 E5:1 D5:2 C5:1 D5:1 E5:1 G5:1 E5:2 -:2
                 C5:1 D5:1 E5:1 G5:1 A5:2 G5:2 F5:1 E5:1 D5:1 C5:1 D5:2 -:2)
        voice mel "$b" pluck -4 "${a_mel[@]}" "${b_mel[@]}" "${end_mel[@]}"
        voice bass "$b" bass -6 \
            C3:4 A2:4 F2:4 G2:4 C3:4 A2:4 F2:2 G2:2 C3:2 -:2 \
            F2:4 C3:4 D3:4 A2:4 D3:4 A2:4 G2:4 G2:4 \
            C3:4 A2:4 F2:4 G2:4 C3:4 A2:4 F2:4 G2:2 -:2
        voice pad "$b" bell -20 \
            E4:4 C4:4 A3:4 B3:4 E4:4 C4:4 A3:2 B3:2 C4:2 -:2 \
            C4:4 E4:4 F4:4 E4:4 F4:4 E4:4 D4:4 B3:4 \
            E4:4 C4:4 A3:4 B3:4 E4:4 C4:4 A3:4 B3:2 -:2
        music "$b" ;;
    game)
        # In game: lighter and a little quicker, 104 beats a minute, 28 bars (about 65 s): the tune (A),
        # a brighter strain over F (B), the tune again and a four-bar turnaround back to the top.
        b=0.577
        a_mel=(G5:0.5 A5:0.5 G5:0.5 E5:0.5 D5:1 E5:1 G5:1 A5:1 C6:2
               A5:0.5 G5:0.5 E5:0.5 D5:0.5 C5:1 D5:1 E5:2 -:2
               G5:0.5 A5:0.5 G5:0.5 E5:0.5 D5:1 E5:1 G5:1 C6:1 A5:2
               G5:0.5 E5:0.5 D5:0.5 E5:0.5 C5:2 -:4)
        a_bass=(C3:2 G2:2 A2:2 E2:2 F2:2 C3:2 G2:2 G2:2 C3:2 G2:2 A2:2 E2:2 F2:2 G2:2 C3:2 -:2)
        a_pad=(E4:4 C4:4 A3:4 B3:4 E4:4 C4:4 A3:4 -:4)
        b_mel=(C6:0.5 A5:0.5 F5:0.5 A5:0.5 C6:1 D6:1 C6:1 A5:1 G5:2
               A5:0.5 G5:0.5 F5:0.5 E5:0.5 D5:1 F5:1 E5:2 C5:2
               C6:0.5 A5:0.5 F5:0.5 A5:0.5 C6:1 D6:1 E6:1 D6:1 C6:2
               B5:0.5 A5:0.5 G5:0.5 F5:0.5 E5:1 D5:1 G5:2 -:2)
        b_bass=(F2:2 C3:2 F2:2 C3:2 D3:2 A2:2 A2:2 E2:2 F2:2 C3:2 C3:2 G2:2 G2:2 D3:2 G2:2 -:2)
        b_pad=(F4:4 F4:4 D4:4 C4:4 F4:4 E4:4 D4:4 B3:4)
        turn_mel=(E5:1 G5:1 C6:2 A5:1 F5:1 D5:2 E5:0.5 F5:0.5 G5:0.5 A5:0.5 B5:1 G5:1 D5:2 -:2)
        turn_bass=(C3:2 A2:2 F2:2 D3:2 C3:2 E2:2 G2:2 -:2)
        turn_pad=(E4:4 F4:4 E4:4 B3:2 -:2)
        voice mel "$b" pluck -5 "${a_mel[@]}" "${b_mel[@]}" "${a_mel[@]}" "${turn_mel[@]}"
        voice bass "$b" bass -7 "${a_bass[@]}" "${b_bass[@]}" "${a_bass[@]}" "${turn_bass[@]}"
        voice pad "$b" bell -22 "${a_pad[@]}" "${b_pad[@]}" "${a_pad[@]}" "${turn_pad[@]}"
        music "$b" ;;
    *)
        echo "make-sound.sh: unknown sound $name" >&2
        exit 2 ;;
esac

# Loudness: every sound is brought to one RMS level, so effects and music sound equally loud (the
# click a little softer), with the peak kept below -1 dBFS; a short sound whose peak would clip stays
# as loud as its peak allows.
case "$name" in
    click) rms=-22 ;;
    *) rms=-20 ;;
esac
read -r level peak < <(sx "$work/out.wav" -n stats 2>&1 |
    awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { print r, p }')
gain=$(awk -v t="$rms" -v r="$level" -v p="$peak" 'BEGIN { g = t - r; if (p + g > -1) g = -1 - p; printf "%.2f", g }')
sx "$work/out.wav" "$work/level.wav" gain "$gain"
mv "$work/level.wav" "$work/out.wav"

mkdir -p "$(dirname "$out")"
[[ -n "${KEEP_WAV:-}" ]] && cp "$work/out.wav" "$KEEP_WAV"
lame --quiet --noreplaygain -b 128 -m m "$work/out.wav" "$out.tmp"
mv "$out.tmp" "$out"
