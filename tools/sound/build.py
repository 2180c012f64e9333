#!/usr/bin/env python3
"""Synthesises every sound effect and music track of the game with sox, note by note.

Effects are written as Ogg Vorbis (oggenc), music as MP3 (lame), into assets/sound/. Noise and
dither are repeatable (sox -R, fixed random seeds), so the same tools give the same files.
Usage: python3 tools/sound/build.py [--out assets/sound] [--only NAME]
"""
import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

FLOAT = ["-r", str(RATE), "-c", "1", "-e", "floating-point", "-b", "32"]


def sox(*args):
    cmd = ["sox", "-R", "-V1"] + [str(a) for a in args]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("sox failed: %s\n%s" % (" ".join(cmd), r.stderr))
    return r.stderr


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4', 'F#3', 'Bb2' -> midi number."""
    k = NOTE[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        k += 1 if name[i] == "#" else -1
        i += 1
    return k + 12 * (int(name[i:]) + 1)


# ---------------------------------------------------------------- instruments
# Each instrument renders one note to a float WAV placed at its start time (pad).

def inst_args(kind, freq, dur, vel):
    f = "%.3f" % freq
    if kind == "pad":
        return ["synth", dur, "sawtooth", f, "lowpass", "900", "chorus", "0.6", "0.8", "40", "0.4", "0.25", "2", "-t",
                "fade", "h", min(0.8, dur / 3), dur, min(1.2, dur / 2), "vol", 0.10 * vel]
    if kind == "bass":
        return ["synth", dur, "sine", f, "overdrive", "4", "lowpass", "700", "fade", "q", "0.01", dur, min(0.25, dur * 0.6),
                "vol", 0.55 * vel]
    if kind == "walk":
        # upright bass: a soft pluck with the brightness taken off
        return ["synth", dur, "pluck", f, "lowpass", "450", "lowpass", "450", "lowpass", "600", "fade", "l", "0.005", dur, dur * 0.5,
                "vol", 0.8 * vel]
    if kind == "pluck":
        return ["synth", dur, "pluck", f, "highpass", "200", "fade", "l", "0.002", dur, dur * 0.8, "vol", 0.35 * vel]
    if kind == "bell":
        return ["synth", dur, "sine", f, "tremolo", "5.5", "30", "fade", "l", "0.005", dur, dur * 0.9, "vol", 0.28 * vel]
    if kind == "vibes":
        return ["synth", dur, "sine", f, "tremolo", "6", "45", "fade", "l", "0.004", dur, dur * 0.85, "vol", 0.30 * vel]
    if kind == "rhodes":
        return ["synth", dur, "sine", f, "overdrive", "6", "tremolo", "4.5", "25", "lowpass", "2500",
                "fade", "l", "0.006", dur, dur * 0.7, "vol", 0.16 * vel]
    if kind == "flute":
        return ["synth", dur, "sine", f, "tremolo", "5", "8", "fade", "h", min(0.06, dur / 4), dur, min(0.2, dur / 3),
                "vol", 0.26 * vel]
    if kind == "kick":
        return ["synth", dur, "sine", "80:40", "fade", "l", "0", dur, dur * 0.9, "vol", 0.5 * vel]
    if kind == "brush":
        return ["synth", dur, "pinknoise", "highpass", "2500", "lowpass", "9000", "fade", "l", "0.01", dur, dur * 0.9,
                "vol", 0.09 * vel]
    if kind == "ride":
        return ["synth", dur, "whitenoise", "highpass", "6000", "fade", "l", "0.002", dur, dur * 0.95, "vol", 0.06 * vel]
    if kind == "shaker":
        return ["synth", dur, "whitenoise", "bandpass", "7000", "2000h", "fade", "q", "0.01", dur, dur * 0.8, "vol", 0.05 * vel]
    raise ValueError(kind)


class Track:
    def __init__(self, name, length, tail=4.0):
        self.name = name
        self.length = length
        self.tail = tail
        self.notes = []  # (group, start, kind, freq, dur, vel)

    def add(self, group, start, kind, freq, dur, vel=1.0):
        if start < self.length:
            self.notes.append((group, start, kind, freq, dur, vel))

    def render(self, tmp, out_wav, groups):
        """groups: {group: (gain_db, [extra effects])}"""
        files = {}

        def one(i_note):
            i, (grp, start, kind, freq, dur, vel) = i_note
            p = os.path.join(tmp, "%s_%05d.wav" % (self.name, i))
            sox("-n", *FLOAT, p, *inst_args(kind, freq, round(dur, 4), vel), "pad", round(start, 4))
            return grp, p

        with ThreadPoolExecutor(max_workers=4) as ex:
            for grp, p in ex.map(one, enumerate(self.notes)):
                files.setdefault(grp, []).append(p)
        stems = []
        total = self.length + self.tail
        for grp, paths in sorted(files.items()):
            stem = mix_many(tmp, "%s_%s" % (self.name, grp), paths, total)
            gain, fx = groups.get(grp, (0.0, []))
            s2 = stem + ".fx.wav"
            sox(stem, *FLOAT, s2, "gain", gain, *fx)
            stems.append(s2)
        full = os.path.join(tmp, self.name + "_full.wav")
        mix_many(tmp, self.name + "_all", stems, total, out=full)
        # wrap the reverb tail around so the loop joins without a gap
        main = os.path.join(tmp, self.name + "_main.wav")
        tailf = os.path.join(tmp, self.name + "_tail.wav")
        sox(full, *FLOAT, main, "trim", "0", self.length)
        sox(full, *FLOAT, tailf, "trim", self.length, self.tail)
        looped = os.path.join(tmp, self.name + "_loop.wav")
        sox("-m", "-v", "1", main, "-v", "1", tailf, *FLOAT, looped, "trim", "0", self.length)
        # same loudness for every track, with the peaks kept clear of full scale
        st = stats(looped)
        gain = min(MUSIC_RMS - st["rms"], -2.0 - st["peak"])
        sox(looped, "-r", str(RATE), "-c", "2", "-b", "16", out_wav, "gain", "%.2f" % gain)


MUSIC_RMS = -19.0


def stats(path):
    out = sox(path, "-n", "stats")
    vals = {}
    for line in out.splitlines():
        if line.startswith("Pk lev dB"):
            vals["peak"] = float(line.split()[3])
        elif line.startswith("RMS lev dB"):
            vals["rms"] = float(line.split()[3])
    return vals


def mix_many(tmp, name, paths, total, out=None):
    """Sums any number of files (without level changes) into one float file of length total."""
    out = out or os.path.join(tmp, name + "_mix.wav")
    silence = os.path.join(tmp, name + "_silence.wav")
    sox("-n", *FLOAT, silence, "trim", "0", total)
    level = [silence] + list(paths)
    k = 0
    while len(level) > 1:
        nxt = []
        for j in range(0, len(level), 48):
            chunk = level[j:j + 48]
            if len(chunk) == 1:
                nxt.append(chunk[0])
                continue
            p = os.path.join(tmp, "%s_m%d_%d.wav" % (name, k, j))
            args = []
            for c in chunk:
                args += ["-v", "1", c]
            sox("-m", *args, *FLOAT, p)
            nxt.append(p)
        level = nxt
        k += 1
    sox(level[0], *FLOAT, out, "trim", "0", total)
    return out


# ---------------------------------------------------------------- music

def chord_tones(symbol):
    """'Dmaj7' -> midi notes around octave 3/4."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    r = pitch(root + "3")
    kinds = {
        "maj7": [0, 4, 7, 11], "m7": [0, 3, 7, 10], "7": [0, 4, 7, 10], "6": [0, 4, 7, 9],
        "sus4": [0, 5, 7, 10], "m9": [0, 3, 7, 10, 14], "maj9": [0, 4, 7, 11, 14], "": [0, 4, 7], "m": [0, 3, 7],
        "9": [0, 4, 7, 10, 14], "7b9": [0, 4, 7, 10, 13], "add9": [0, 4, 7, 14],
    }
    return r, [r + k for k in kinds[rest]]


def scale_notes(root_name, kind, low, high):
    steps = {"major": [0, 2, 4, 5, 7, 9, 11], "pent": [0, 2, 4, 7, 9]}[kind]
    r = pitch(root_name + "0") % 12
    return [n for n in range(low, high + 1) if (n - r) % 12 in steps]


def melody(rng, chords, beats_per_chord, beat, scale, tr, kind, start_bar_skip=(), swing=0.0, density=0.55, vel=1.0):
    """A singable line: steps mostly by scale degree, lands on chord tones on strong beats."""
    t = 0.0
    cur = scale[len(scale) // 2]
    for ci, ch in enumerate(chords):
        _, tones = chord_tones(ch)
        if ci in start_bar_skip:
            t += beats_per_chord * beat
            continue
        phrase_end = (ci % 4) == 3
        b = 0.0
        while b < beats_per_chord - 0.01:
            strong = abs(b - round(b)) < 0.01 and int(round(b)) % 2 == 0
            if rng.random() < (0.85 if strong else density):
                if strong:
                    cands = [n for n in scale if n % 12 in [x % 12 for x in tones]]
                else:
                    cands = scale
                near = sorted(cands, key=lambda n: (abs(n - cur), n))[:3]
                cur = rng.choice(near)
                length = 1.0 if strong else 0.5
                if phrase_end and b >= beats_per_chord - 2:
                    length = beats_per_chord - b
                off = swing * beat if (not strong and abs(b - math.floor(b) - 0.5) < 0.01) else 0.0
                tr.add("mel", t + b * beat + off, kind, midi(cur), max(0.2, length * beat * 1.6), vel * (1.0 if strong else 0.8))
                b += length
            else:
                b += 0.5
        t += beats_per_chord * beat


def music_atlantis(rng):
    bpm = 80.0
    beat = 60.0 / bpm
    prog = ["Dmaj7", "Bm7", "Gmaj7", "A6", "Dmaj7", "F#m7", "Gmaj7", "Asus4",
            "Em7", "F#m7", "Gmaj7", "A6", "Bm7", "Gmaj7", "Em7", "Asus4"]
    tr = Track("Atlantis", len(prog) * 4 * beat)
    for i, ch in enumerate(prog):
        t0 = i * 4 * beat
        root, tones = chord_tones(ch)
        for n in tones:
            tr.add("pad", t0, "pad", midi(n + 12), 4 * beat + 0.6)
        tr.add("bass", t0, "bass", midi(root - 12), 2 * beat * 0.95)
        tr.add("bass", t0 + 2 * beat, "bass", midi(root - 12 + (7 if i % 2 else 0)), 2 * beat * 0.9)
        arp = tones + [tones[1] + 12]
        for k in range(8):
            n = arp[[0, 2, 1, 3, 2, 4, 3, 1][k] % len(arp)] + 12
            tr.add("arp", t0 + k * beat / 2, "pluck", midi(n), 0.9, 0.8 if k % 2 else 1.0)
        tr.add("perc", t0, "kick", 0, 0.35, 0.7)
        for k in range(8):
            tr.add("perc", t0 + k * beat / 2, "shaker", 0, 0.12, 1.0 if k % 2 else 0.6)
    scale = scale_notes("D", "pent", pitch("A4"), pitch("E6"))
    melody(rng, prog, 4, beat, scale, tr, "bell", start_bar_skip=(0, 8), density=0.35)
    return tr, {"pad": (-9, []), "bass": (0, []), "arp": (-7, ["reverb", "40"]), "mel": (-3, ["reverb", "50", "50", "80"]),
                "perc": (-8, [])}


def jazz(rng, name, bpm, prog, key, lead, comp, bossa=False):
    beat = 60.0 / bpm
    tr = Track(name, len(prog) * 4 * beat)
    for i, ch in enumerate(prog):
        t0 = i * 4 * beat
        root, tones = chord_tones(ch)
        nxt_root, _ = chord_tones(prog[(i + 1) % len(prog)])
        if bossa:
            # root - fifth bossa bass: 1, 2&, 3, 4&
            for b, iv in ((0, 0), (1.5, 7), (2, 7), (3.5, 0)):
                tr.add("bass", t0 + b * beat, "walk", midi(root - 12 + iv), beat * 1.2, 1.0)
            for b in (0, 1.5, 3, 3.5) if i % 2 == 0 else (0.5, 2, 2.5):
                for n in tones[1:]:
                    tr.add("comp", t0 + b * beat, comp, midi(n + 12), beat * 0.8, 0.9)
            for k in range(8):
                tr.add("perc", t0 + k * beat / 2, "shaker", 0, 0.1, 1.0 if k % 2 else 0.55)
            tr.add("perc", t0, "kick", 0, 0.3, 0.6)
            tr.add("perc", t0 + 2.5 * beat, "kick", 0, 0.3, 0.45)
        else:
            # walking bass: root, chord tone, scale step, approach to the next root
            line = [root, tones[1] if rng.random() < 0.5 else tones[2], tones[2], nxt_root + (1 if rng.random() < 0.5 else -1)]
            for b, n in enumerate(line):
                tr.add("bass", t0 + b * beat, "walk", midi(n - 12), beat * 1.05, 1.0 if b == 0 else 0.85)
            # comping on 2 and 4, sometimes anticipated
            for b in (1, 3):
                off = -beat / 3 if rng.random() < 0.3 else 0
                for n in tones[1:]:
                    tr.add("comp", t0 + b * beat + off, comp, midi(n + 12), beat * 0.7, 0.9)
            # swing ride with brushes
            for b in range(4):
                tr.add("perc", t0 + b * beat, "ride", 0, 0.35, 1.0)
                if b % 2 == 1:
                    tr.add("perc", t0 + b * beat + beat * 2 / 3, "ride", 0, 0.25, 0.6)
                    tr.add("perc", t0 + b * beat, "brush", 0, 0.3, 1.0)
    scale = scale_notes(key, "major", pitch("F4"), pitch("F6"))
    melody(rng, prog, 4, beat, scale, tr, lead, start_bar_skip=(0,), swing=0 if bossa else 1 / 6, density=0.6)
    groups = {"bass": (-3, []), "comp": (-5, ["reverb", "30"]), "mel": (3, ["reverb", "40", "50", "70"]), "perc": (-6, [])}
    return tr, groups


def build_music(out_dir, tmp, only):
    tracks = []
    rng = random.Random(1701)
    tracks.append(music_atlantis(rng))
    rng = random.Random(2024)
    tracks.append(jazz(rng, "jazz_01_ost", 112,
                       ["Fmaj7", "Dm7", "Gm7", "C7", "Am7", "D7", "Gm7", "C7",
                        "Fmaj7", "Bbmaj7", "Em7", "A7", "Dm7", "G7", "Gm7", "C7",
                        "Bbmaj7", "Bbm7", "Am7", "D7", "Gm7", "C7", "Fmaj7", "C7"],
                       "F", "vibes", "rhodes"))
    rng = random.Random(3131)
    tracks.append(jazz(rng, "jazz_02_ost", 120,
                       ["Bbmaj7", "Gm7", "Cm7", "F7", "Dm7", "G7", "Cm7", "F7",
                        "Ebmaj7", "Ebm7", "Dm7", "G7", "Cm7", "F7", "Bbmaj7", "F7",
                        "Bbmaj7", "Gm7", "Cm7", "F7", "Dm7", "Gm7", "Cm7", "F7"],
                       "Bb", "flute", "pluck", bossa=True))
    for tr, groups in tracks:
        if only and only != tr.name:
            continue
        wav = os.path.join(tmp, tr.name + ".wav")
        tr.render(tmp, wav, groups)
        mp3 = os.path.join(out_dir, "music", tr.name + ".mp3")
        os.makedirs(os.path.dirname(mp3), exist_ok=True)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-V", "4", "--tt", tr.name, wav, mp3], check=True)


# ---------------------------------------------------------------- effects
# Each effect is a list of layers (sox synth arguments) mixed and trimmed to length.

def layer(tmp, name, i, start, args):
    p = os.path.join(tmp, "%s_l%d.wav" % (name, i))
    sox("-n", *FLOAT, p, *args, "pad", start)
    return p


def effect(tmp, name, length, layers, post=(), peak=-3.0, rms=-17.0):
    paths = [layer(tmp, name, i, start, args) for i, (start, args) in enumerate(layers)]
    m = mix_many(tmp, name, paths, length)
    shaped = os.path.join(tmp, name + "_shaped.wav")
    sox(m, *FLOAT, shaped, *post, "fade", "q", "0.003", length, min(0.05, length / 4))
    # even loudness across effects; quiet ones stop at the peak limit rather than clip
    st = stats(shaped)
    gain = min(rms - st["rms"], peak - st["peak"])
    wav = os.path.join(tmp, name + ".wav")
    sox(shaped, "-r", str(RATE), "-c", "1", "-b", "16", wav, "gain", "%.2f" % gain)
    return wav


def tone(dur, freq, kind="sine", fade=("l", 0.004, None), vol=0.5, extra=()):
    f, a, r = fade
    return ["synth", dur, kind, freq, *extra, "fade", f, a, dur, r if r is not None else dur * 0.9, "vol", vol]


def gull(dur, f0, f1, vol=0.25):
    return ["synth", dur, "sine", "%d:%d" % (f0, f1), "tremolo", "28", "60", "fade", "h", dur * 0.3, dur, dur * 0.5, "vol", vol]


def effects_list(rng):
    E = {}
    E["button"] = (0.12, [(0, tone(0.09, 1320, vol=0.5)), (0.0, tone(0.05, 2640, vol=0.2)),
                          (0, ["synth", 0.02, "whitenoise", "highpass", "3000", "fade", "l", "0", 0.02, 0.018, "vol", 0.2])])
    E["alert"] = (0.7, [(0, tone(0.35, midi(pitch("E6")), vol=0.45, extra=["tremolo", "7", "20"])),
                        (0.16, tone(0.5, midi(pitch("B5")), vol=0.45, extra=["tremolo", "7", "20"]))])
    E["buy"] = (0.55, [(0, tone(0.12, midi(pitch("B5")), kind="square", vol=0.18, extra=["lowpass", "5000"])),
                       (0.08, tone(0.45, midi(pitch("E6")), vol=0.5, extra=["tremolo", "18", "30"])),
                       (0.08, tone(0.45, midi(pitch("E7")), vol=0.15))])
    coins = []
    t = 0.0
    for i in range(9):
        f = 2600 + rng.random() * 1800
        coins.append((t, tone(0.22, int(f), vol=0.35 - i * 0.02, extra=["tremolo", "30", "40"])))
        coins.append((t, ["synth", 0.015, "whitenoise", "highpass", "5000", "fade", "l", "0", 0.015, 0.014, "vol", 0.12]))
        t += 0.05 + rng.random() * 0.07
    E["buy_coins"] = (1.0, coins)
    E["card"] = (0.3, [(0, ["synth", 0.25, "pinknoise", "sinc", "1500-6000", "fade", "h", 0.08, 0.25, 0.15, "vol", 0.6])])
    scale = ["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6"]
    for i, n in enumerate(scale):
        f = midi(pitch(n))
        E["Collect%d" % (i + 1)] = (0.45, [(0, ["synth", 0.42, "pluck", f, "fade", "l", 0.002, 0.42, 0.38, "vol", 0.8]),
                                           (0.03, tone(0.35, f * 2, vol=0.15))])
    for i in range(4):
        f = 55 + i * 9
        E["Heavy%d" % (i + 1)] = (0.5, [(0, ["synth", 0.35, "sine", "%d:%d" % (f * 2, f), "fade", "l", 0, 0.35, 0.33, "vol", 0.9]),
                                        (0, ["synth", 0.12, "brownnoise", "lowpass", "900", "fade", "l", 0, 0.12, 0.11, "vol", 0.7]),
                                        (0.02, tone(0.25, 420 + i * 70, kind="square", vol=0.08, extra=["lowpass", "2500"]))])
    knock = lambda: ["synth", 0.09, "sine", "230:170", "fade", "l", 0, 0.09, 0.085, "vol", 0.8]
    tap = lambda: ["synth", 0.03, "brownnoise", "bandpass", "900", "400h", "fade", "l", 0, 0.03, 0.028, "vol", 0.9]
    E["knockknock"] = (0.45, [(0, knock()), (0, tap()), (0.17, knock()), (0.17, tap())])
    bell = lambda t, f, v: [(t, tone(1.4, f, vol=0.45 * v)), (t, tone(1.0, f * 2.76, vol=0.14 * v)),
                            (t, tone(0.7, f * 5.4, vol=0.07 * v)), (t, tone(1.6, f * 0.5, vol=0.12 * v))]
    E["ShipBell"] = (1.9, bell(0, 1046, 1.0) + bell(0.28, 1046, 0.85))
    E["ship_menu"] = (0.8, bell(0, 1318, 0.7) + [(0, ["synth", 0.3, "pinknoise", "sinc", "800-4000", "fade", "h", 0.1, 0.3, 0.2, "vol", 0.2])])
    horn = lambda f, v: ["synth", 1.9, "sawtooth", f, "lowpass", "600", "tremolo", "5", "6", "fade", "h", 0.25, 1.9, 0.6, "vol", v]
    E["ShipHorn"] = (2.2, [(0, horn(98, 0.5)), (0, horn(146.8, 0.3)), (0, horn(49, 0.25))])

    def fanfare(notes, step, hold):
        out = []
        for i, n in enumerate(notes):
            f = midi(pitch(n))
            d = hold if i == len(notes) - 1 else step * 1.6
            out.append((i * step, ["synth", d, "square", f, "lowpass", "2200", "fade", "h", 0.01, d, d * 0.6, "vol", 0.22]))
            out.append((i * step, tone(d, f * 2, vol=0.12)))
        return out
    E["TaDa"] = (1.3, fanfare(["C5", "E5", "G5", "C6"], 0.09, 0.9) + [(0.27, tone(0.9, midi(pitch(n)), vol=0.12)) for n in ("E5", "G5")])
    E["TaDa2"] = (1.1, fanfare(["G4", "B4", "D5", "G5"], 0.08, 0.8))
    up = [(0, ["synth", 0.7, "sine", "300:1400", "fade", "h", 0.05, 0.7, 0.3, "vol", 0.35])]
    for i, n in enumerate(["C6", "E6", "G6", "C7"]):
        up.append((0.35 + i * 0.07, tone(0.4, midi(pitch(n)), vol=0.2, extra=["tremolo", "20", "30"])))
    E["upgrade0"] = (1.0, up)
    vic = fanfare(["C5", "C5", "C5", "E5", "G5", "E5", "G5", "C6"], 0.14, 1.3)
    vic += [(1.12, tone(1.3, midi(pitch(n)), vol=0.14)) for n in ("C4", "G4", "E5")]
    E["Victory"] = (2.6, vic)
    v2 = fanfare(["F4", "A4", "C5", "F5", "A5"], 0.11, 1.0)
    v2 += [(0.44, tone(1.0, midi(pitch(n)), vol=0.12)) for n in ("F4", "C5")]
    E["Victory2"] = (1.7, v2)
    win = []
    for i, n in enumerate(["G4", "C5", "E5", "G5", "E5", "G5", "C6"]):
        d = 0.16 if i < 6 else 0.9
        win.append((i * 0.15, ["synth", d * 1.5, "pluck", midi(pitch(n)), "fade", "l", 0.002, d * 1.5, d * 1.2, "vol", 0.7]))
        win.append((i * 0.15, tone(d, midi(pitch(n)), kind="triangle", vol=0.2)))
    win += [(0.9, tone(1.2, midi(pitch(n)), vol=0.12, extra=["tremolo", "6", "30"])) for n in ("C4", "E4", "G4", "C5")]
    E["Win"] = (2.1, win)

    # harbour: waves washing on the quay with gulls
    def waves(dur, vol):
        return ["synth", dur, "brownnoise", "lowpass", "700", "tremolo", "0.18", "70", "fade", "h", 1.5, dur, 2.0, "vol", vol]
    E["Port05"] = (10.0, [(0, waves(10.0, 0.9)), (0, ["synth", 10.0, "pinknoise", "sinc", "1200-5000", "tremolo", "0.25", "80",
                                                      "fade", "h", 2, 10.0, 2.5, "vol", 0.12]),
                          (2.1, gull(0.45, 2400, 1700)), (2.7, gull(0.35, 2300, 1800)), (6.4, gull(0.5, 2600, 1650, 0.2))])
    E["Port06"] = (8.0, [(0, waves(8.0, 0.6)), (1.0, ["synth", 3.0, "sawtooth", 82, "lowpass", "300", "fade", "h", 0.6, 3.0, 1.4, "vol", 0.18]),
                         (1.0, ["synth", 3.0, "sawtooth", 123, "lowpass", "300", "fade", "h", 0.6, 3.0, 1.4, "vol", 0.1])]
                   + [(5.2 + t, tone(1.2, 880, vol=0.08)) for t in (0, 0.9)])
    E["Port07"] = (4.0, [(0, waves(4.0, 0.5)), (0.4, ["synth", 0.25, "sine", "180:120", "fade", "l", 0, 0.25, 0.24, "vol", 0.3]),
                         (0.45, tone(0.6, 640, kind="square", vol=0.05, extra=["lowpass", "1800"])), (2.2, gull(0.4, 2500, 1800, 0.18))])
    # sailing: hull through waves and a steady wind
    E["ship_sail"] = (8.0, [(0, ["synth", 8.0, "brownnoise", "lowpass", "500", "tremolo", "0.3", "60", "fade", "h", 1.5, 8.0, 2.0, "vol", 0.9]),
                            (0, ["synth", 8.0, "pinknoise", "sinc", "300-2500", "tremolo", "0.12", "50", "fade", "h", 2, 8.0, 2.5, "vol", 0.25]),
                            (0, ["synth", 8.0, "whitenoise", "sinc", "3000-8000", "tremolo", "0.5", "90", "fade", "h", 1, 8.0, 2, "vol", 0.05])])
    return E


AMBIENT = {"Port05": -14.0, "Port06": -15.0, "Port07": -15.0, "ship_sail": -14.0}


def build_effects(out_dir, tmp, only):
    rng = random.Random(4242)
    E = effects_list(rng)
    os.makedirs(os.path.join(out_dir, "effect"), exist_ok=True)
    for name, (length, layers) in E.items():
        if only and only != name:
            continue
        amb = AMBIENT.get(name)
        wav = effect(tmp, name, length, layers, peak=amb if amb else -3.0, rms=-24.0 if amb else -17.0)
        ogg = os.path.join(out_dir, "effect", name + ".ogg")
        subprocess.run(["oggenc", "-Q", "-q", "4", "--serial", "20240101", "-o", ogg, wav], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "sound"))
    ap.add_argument("--only", default="")
    a = ap.parse_args()
    for tool in ("sox", "oggenc", "lame"):
        if not shutil.which(tool):
            sys.exit("%s not found: run scripts/deps.sh --tools" % tool)
    tmp = tempfile.mkdtemp(prefix="hvsound")
    try:
        build_effects(a.out, tmp, a.only)
        build_music(a.out, tmp, a.only)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
