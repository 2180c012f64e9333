#!/usr/bin/env python3
"""Composes the game's music and its fanfares as MIDI scores and renders them with FluidSynth and
the FluidR3 General MIDI sound font (Debian: fluidsynth, fluid-soundfont-gm), then encodes them
(lame for music, oggenc for effects) into assets/sound/.

The scores are written out here, bar by bar: chord progressions, a theme and its variations, bass
lines, accompaniment figures and drum patterns. Where a part is spun out (a melody's
ornaments, a drummer's ghost notes) a random generator with a fixed seed does it, so the same
script always writes the same notes. The MIDI files are kept beside the script (tools/sound/midi/)
so that a composer can open, change and re-render them.

Usage: python3 tools/sound/compose.py [--out assets/sound] [--only NAME] [--midi-only]
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
MUSIC_RMS = -19.0   # dB, as the other music of the game
EFFECT_PEAK = -2.0  # dBFS

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4', 'F#3', 'Bb2' -> MIDI number."""
    k = NOTE[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        k += 1 if name[i] == "#" else -1
        i += 1
    return k + 12 * (int(name[i:]) + 1)


QUALITY = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10),
           "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "sus4": (0, 5, 7), "add9": (0, 4, 7, 14), "m9": (0, 3, 7, 10, 14),
           "9": (0, 4, 7, 10, 14), "dim": (0, 3, 6), "m7b5": (0, 3, 6, 10)}


def chord(symbol):
    """'Dmaj7' -> (root pitch class, intervals)."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    return pitch(root + "0") % 12, QUALITY[rest]


def voicing(symbol, low, high):
    """The chord's tones between two MIDI numbers."""
    root, ivs = chord(symbol)
    pcs = {(root + i) % 12 for i in ivs}
    return [n for n in range(low, high + 1) if n % 12 in pcs]


# ------------------------------------------------------------------ MIDI file

class Score:
    """A multi-track score in beats; written as a standard MIDI file (format 1)."""

    PPQ = 480

    def __init__(self, tempo, meter=4):
        self.tempo = tempo
        self.meter = meter
        self.tracks = []  # (name, channel, program, events)

    def track(self, name, program, channel=None, volume=100, pan=64, reverb=60, chorus=0):
        if channel is None:
            channel = len(self.tracks) if len(self.tracks) < 9 else len(self.tracks) + 1
        t = {"name": name, "channel": channel, "program": program, "events": [],
             "setup": [(0xB0, 7, volume), (0xB0, 10, pan), (0xB0, 91, reverb), (0xB0, 93, chorus)]}
        self.tracks.append(t)
        return t

    @staticmethod
    def note(t, beat, length, key, velocity):
        if not 0 <= key <= 127:
            return
        velocity = max(1, min(127, int(velocity)))
        t["events"].append((beat, 1, 0x90, key, velocity))
        t["events"].append((beat + max(0.02, length), 0, 0x80, key, 0))

    @staticmethod
    def control(t, beat, number, value):
        t["events"].append((beat, 0, 0xB0, number, max(0, min(127, int(value)))))

    def bytes(self):
        def vlq(n):
            out = [n & 0x7F]
            n >>= 7
            while n:
                out.append(0x80 | (n & 0x7F))
                n >>= 7
            return bytes(reversed(out))

        def chunk(kind, data):
            return kind + struct.pack(">I", len(data)) + data

        tracks = []
        us = int(60_000_000 / self.tempo)
        meta = b"\x00\xff\x51\x03" + us.to_bytes(3, "big") + b"\x00\xff\x58\x04" + bytes([self.meter, 2, 24, 8])
        tracks.append(chunk(b"MTrk", meta + b"\x00\xff\x2f\x00"))
        for t in self.tracks:
            ch = t["channel"]
            data = bytearray()
            name = t["name"].encode()
            data += b"\x00\xff\x03" + vlq(len(name)) + name
            for status, a, b in t["setup"]:
                data += b"\x00" + bytes([status | ch, a, b])
            if ch != 9:
                data += b"\x00" + bytes([0xC0 | ch, t["program"]])
            last = 0
            for beat, _, status, a, b in sorted(t["events"], key=lambda e: (e[0], e[1])):
                tick = int(round(beat * self.PPQ))
                data += vlq(max(0, tick - last)) + bytes([status | ch, a, b])
                last = max(last, tick)
            data += b"\x00\xff\x2f\x00"
            tracks.append(chunk(b"MTrk", bytes(data)))
        head = chunk(b"MThd", struct.pack(">HHH", 1, len(tracks), self.PPQ))
        return head + b"".join(tracks)

    def seconds(self, beats):
        return beats * 60.0 / self.tempo


# GM programs used
PIANO, EPIANO, VIBES, MARIMBA, NYLON, STEEL, JAZZ_GTR = 0, 4, 11, 12, 24, 25, 26
ACOUSTIC_BASS, FINGER_BASS = 32, 33
STRINGS, SLOW_STRINGS, CHOIR, HARP = 48, 49, 52, 46
TRUMPET, TROMBONE, TUBA, FRENCH_HORN, BRASS, SOFT_BRASS = 56, 57, 58, 60, 61, 62
ALTO_SAX, TENOR_SAX, CLARINET, OBOE, FLUTE, PAN_FLUTE, WHISTLE, ACCORDION = 65, 66, 71, 68, 73, 75, 78, 21
TIMPANI, GLOCK, CELESTA, WARM_PAD = 47, 9, 8, 89
# GM drum keys
KICK, SIDE, SNARE, BRUSH, CLOSED_HH, PEDAL_HH, OPEN_HH, RIDE, RIDE_BELL, CRASH, SHAKER, TAMB, CONGA_LO, CONGA_HI = (
    36, 37, 38, 40, 42, 44, 46, 51, 53, 49, 70, 54, 64, 63)


def melody_line(rng, progression, beats_per_chord, start, scale_low, scale_high, motif, swing=0.0):
    """A melody over the progression that states a motif (rhythm and contour) and answers it,
    landing on chord tones at strong beats. Returns (beat, length, key, velocity) tuples."""
    notes = []
    prev = None
    for bar, sym in enumerate(progression):
        tones = voicing(sym, scale_low, scale_high)
        root, ivs = chord(sym)
        scale = sorted({(root + i) % 12 for i in (0, 2, 4, 5, 7, 9, 11)} | {(root + i) % 12 for i in ivs})
        passing = [n for n in range(scale_low, scale_high + 1) if n % 12 in scale]
        b0 = start + bar * beats_per_chord
        pattern = motif[bar % len(motif)]
        for (offset, length, step) in pattern:
            if offset >= beats_per_chord:
                continue
            if prev is None:
                key = tones[len(tones) // 2]
            elif offset == 0 or step == 0:
                key = min(tones, key=lambda n: (abs(n - prev - step), n))
            else:
                target = prev + step
                key = min(passing, key=lambda n: (abs(n - target), rng.random()))
            on = b0 + offset + (swing if (offset * 2) % 2 == 1 else 0.0)
            accent = 92 if offset == 0 else 78
            notes.append((on, length * 0.95, key, accent + rng.randint(-6, 6)))
            prev = key
    return notes


def add_line(score_track, notes):
    for beat, length, key, vel in notes:
        Score.note(score_track, beat, length, key, vel)


# ------------------------------------------------------------------ the pieces

def title_theme():
    """"Harbour Lights": the title. A broad theme in D major for horns and strings over harp and
    timpani, 84 bpm, an introduction, the theme twice (the second time higher, with trumpets) and
    a coda that comes to rest on the tonic."""
    rng = random.Random(1)
    s = Score(84)
    strings = s.track("Strings", STRINGS, volume=92, reverb=80)
    horns = s.track("Horns", FRENCH_HORN, volume=100, reverb=80, pan=52)
    trumpet = s.track("Trumpet", TRUMPET, volume=84, reverb=70, pan=76)
    harp = s.track("Harp", HARP, volume=84, reverb=70, pan=40)
    bass = s.track("Contrabass", 43, volume=90, reverb=50)
    timp = s.track("Timpani", TIMPANI, volume=90, reverb=70)
    flute = s.track("Flute", FLUTE, volume=80, reverb=80, pan=88)
    drums = s.track("Percussion", 0, channel=9, volume=70, reverb=60)

    intro = ["D", "G/B", "Em7", "A7sus"]
    intro = ["D", "Gmaj7", "Em7", "A"]
    a = ["D", "A", "Bm", "F#m", "G", "D", "Em7", "A7"]
    b = ["G", "A", "F#m", "Bm", "Em7", "A", "D", "D"]
    coda = ["G", "A", "D", "D"]
    sections = [("intro", intro), ("a", a), ("b", b), ("a2", a), ("b2", b), ("coda", coda)]
    motif = [
        [(0, 1.5, 0), (1.5, 0.5, 2), (2, 2, 2)],
        [(0, 1, 0), (1, 1, -1), (2, 1, -2), (3, 1, 2)],
        [(0, 2, 0), (2, 1, 3), (3, 1, -1)],
        [(0, 3, 0), (3, 1, -2)],
    ]
    beat = 0.0
    for name, prog in sections:
        for bar, sym in enumerate(prog):
            sym = sym.split("/")[0]
            b0 = beat + bar * 4
            pad = voicing(sym, pitch("D3"), pitch("A4"))[:4]
            for k in pad:
                Score.note(strings, b0, 3.95, k, 62 if name in ("intro", "coda") else 70)
            root = chord(sym)[0]
            Score.note(bass, b0, 1.9, pitch("D2") - 2 + (root - 2) % 12, 84)
            Score.note(bass, b0 + 2, 1.9, pitch("D2") - 2 + (root - 2 + 7) % 12, 74)
            arp = voicing(sym, pitch("D4"), pitch("D6"))
            for i in range(8):
                Score.note(harp, b0 + i * 0.5, 0.9, arp[(i * 2 + bar) % len(arp)], 60 + (8 if i % 4 == 0 else 0))
            if name in ("a2", "b2") and bar % 2 == 0:
                Score.note(drums, b0, 0.5, SIDE if bar % 4 else CRASH, 60)
        if name in ("a", "b", "a2", "b2"):
            line = melody_line(rng, [c.split("/")[0] for c in prog], 4, beat,
                               pitch("A3") if name in ("a", "b") else pitch("D4"),
                               pitch("D5") if name in ("a", "b") else pitch("A5"), motif)
            add_line(horns, line)
            if name in ("a2", "b2"):
                add_line(trumpet, [(on, ln, k, v - 10) for on, ln, k, v in line])
            else:
                add_line(flute, [(on, ln, k + 12, v - 18) for on, ln, k, v in line if rng.random() < 0.5])
        if name in ("b", "b2"):
            Score.note(timp, beat + 28, 0.5, pitch("A2"), 90)
            for r in range(8):
                Score.note(timp, beat + 30 + r * 0.25, 0.25, pitch("A2"), 50 + r * 7)
        beat += len(prog) * 4
    Score.note(timp, beat, 3, pitch("D2"), 96)
    for k in voicing("D", pitch("D3"), pitch("D5")):
        Score.note(strings, beat, 6, k, 72)
        Score.note(horns, beat, 6, k, 70)
    Score.note(bass, beat, 6, pitch("D2"), 90)
    return s, beat + 6


def port_jazz():
    """"Quayside Swing": the port and the day's trade. A medium swing in F for tenor sax, piano,
    walking bass and brushes, 126 bpm: head, two choruses of solo over rhythm changes of the
    bridge, head out."""
    rng = random.Random(2)
    s = Score(126)
    sax = s.track("Tenor sax", TENOR_SAX, volume=96, reverb=50, pan=74)
    piano = s.track("Piano", PIANO, volume=84, reverb=40, pan=44)
    bass = s.track("Bass", ACOUSTIC_BASS, volume=104, reverb=20)
    vibes = s.track("Vibraphone", VIBES, volume=78, reverb=60, pan=90)
    drums = s.track("Drums", 0, channel=9, volume=84, reverb=30)
    form = ["Fmaj7", "D7", "Gm7", "C7", "Fmaj7", "D7", "Gm7", "C7",
            "Cm7", "F7", "Bbmaj7", "Eb7", "Am7", "D7", "Gm7", "C7"]
    motif = [
        [(0, 0.5, 0), (0.5, 0.5, 2), (1, 1, 2), (2.5, 0.5, -1), (3, 1, -2)],
        [(0.5, 0.5, 0), (1, 0.5, 1), (1.5, 1.5, 2), (3, 1, -3)],
        [(0, 1.5, 0), (2, 0.5, -2), (2.5, 0.5, -1), (3, 1, -2)],
        [(0, 3, 0)],
    ]
    solo = [
        [(0, 0.5, 0), (0.5, 0.5, 2), (1, 0.5, 2), (1.5, 0.5, 1), (2, 0.5, -1), (2.5, 0.5, -2), (3, 1, 3)],
        [(0.5, 0.5, 0), (1, 0.5, -2), (1.5, 0.5, -1), (2, 1, 4), (3.5, 0.5, -1)],
        [(0, 1, 0), (1.5, 0.5, 3), (2, 0.5, 2), (2.5, 0.5, -1), (3, 0.5, -2), (3.5, 0.5, -2)],
        [(0, 2, 0), (2.5, 0.5, 2), (3, 1, 1)],
    ]
    choruses = [("head", motif), ("solo", solo), ("solo2", solo), ("head", motif)]
    beat = 0.0
    # two bars of drums and bass to count in
    for b in range(2):
        for q in range(4):
            Score.note(drums, beat + q, 0.3, RIDE, 70)
            Score.note(drums, beat + q, 0.3, PEDAL_HH if q % 2 else KICK, 40 if q % 2 else 50)
        Score.note(bass, beat + b * 4, 0.9, pitch("C2"), 88)
        beat += 4
    for name, pattern in choruses:
        line = melody_line(rng, form, 4, beat, pitch("F3") if name == "head" else pitch("C3"),
                           pitch("C5") if name == "head" else pitch("Eb5"), pattern, swing=0.16)
        add_line(sax if name != "solo2" else vibes, [(on, ln, k + (12 if name == "solo2" else 0), v) for on, ln, k, v in line])
        for bar, sym in enumerate(form):
            b0 = beat + bar * 4
            root, ivs = chord(sym)
            tones = voicing(sym, pitch("E2"), pitch("G3"))
            walk_root = pitch("F1") + (root - 5) % 12
            nxt_root = chord(form[(bar + 1) % len(form)])[0]
            approach = pitch("F1") + (nxt_root - 5) % 12 + rng.choice((-1, 1))
            for q, key in enumerate([walk_root, rng.choice(tones), rng.choice(tones), approach]):
                while key < pitch("E1"):
                    key += 12
                Score.note(bass, b0 + q, 0.92, key, 92 if q == 0 else 80)
            comp = voicing(sym, pitch("E3"), pitch("D5"))
            comp = [k for k in comp if k % 12 != root] or comp
            for on in rng.choice(([1.66, 3.0], [0.66, 2.66], [1.0, 2.66, 3.66], [0.0, 2.5])):
                for k in comp[:4]:
                    Score.note(piano, b0 + on, 0.45, k, 58 + rng.randint(0, 10))
            for q in range(4):
                Score.note(drums, b0 + q, 0.3, RIDE, 76 if q % 2 else 66)
                if q % 2:
                    Score.note(drums, b0 + q + 0.66, 0.2, RIDE, 52)
                    Score.note(drums, b0 + q, 0.2, PEDAL_HH, 52)
                Score.note(drums, b0 + q, 0.9, BRUSH, 30 + rng.randint(0, 10))
            if bar % 4 == 3:
                Score.note(drums, b0 + 3.66, 0.2, SNARE, 46)
        beat += len(form) * 4
    for k in voicing("Fmaj7", pitch("F3"), pitch("E5")):
        Score.note(piano, beat, 4, k, 70)
    Score.note(bass, beat, 4, pitch("F1"), 92)
    Score.note(sax, beat, 4, pitch("A4"), 80)
    Score.note(drums, beat, 2, CRASH, 60)
    return s, beat + 5


def sea_voyage():
    """"Open Water": the sea and the long voyages. A calm piece in A minor moving to C major,
    72 bpm in 6/8 feeling, for nylon guitar, pan flute, strings and a soft pad, with waves of
    cymbal swells; three verses, each fuller than the one before."""
    rng = random.Random(3)
    s = Score(72, meter=6)
    guitar = s.track("Nylon guitar", NYLON, volume=92, reverb=70, pan=40)
    flute = s.track("Pan flute", PAN_FLUTE, volume=88, reverb=90, pan=80)
    strings = s.track("Strings", SLOW_STRINGS, volume=78, reverb=90)
    pad = s.track("Pad", WARM_PAD, volume=70, reverb=100)
    bass = s.track("Bass", FINGER_BASS, volume=86, reverb=40)
    celesta = s.track("Celesta", CELESTA, volume=62, reverb=90, pan=96)
    drums = s.track("Percussion", 0, channel=9, volume=60, reverb=90)
    verse = ["Am", "Fmaj7", "C", "G", "Am", "Em7", "Fmaj7", "Esus4"]
    verse2 = ["F", "G", "C", "Am", "Dm7", "G", "Cmaj7", "E7"]
    motif = [
        [(0, 1.5, 0), (1.5, 0.5, 2), (2, 1, 1), (3, 3, -1)],
        [(0, 2, 0), (2, 1, -2), (3, 1.5, 2), (4.5, 1.5, 1)],
        [(0, 1, 0), (1, 1, 2), (2, 1, 1), (3, 3, -3)],
        [(0, 6, 0)],
    ]
    beat = 0.0
    for verse_no in range(3):
        for half, prog in enumerate((verse, verse2)):
            if verse_no > 0 or half > 0:
                line = melody_line(rng, prog, 6, beat, pitch("E4"), pitch("E5") + (2 if verse_no == 2 else 0), motif)
                add_line(flute, line)
                if verse_no == 2:
                    add_line(celesta, [(on, ln, k + 12, v - 30) for on, ln, k, v in line if rng.random() < 0.4])
            for bar, sym in enumerate(prog):
                b0 = beat + bar * 6
                tones = voicing(sym, pitch("E3"), pitch("E5"))
                root = chord(sym)[0]
                low = pitch("E2") + (root - 4) % 12
                Score.note(bass, b0, 2.9, low, 80)
                Score.note(bass, b0 + 3, 2.9, low + 7 if low + 7 <= pitch("D3") else low - 5, 70)
                order = [0, 2, 1, 3, 2, 1] if bar % 2 == 0 else [0, 1, 2, 3, 1, 2]
                for i, o in enumerate(order):
                    Score.note(guitar, b0 + i, 1.2, tones[min(o + 1, len(tones) - 1)], 64 + (10 if i in (0, 3) else 0))
                if verse_no >= 1:
                    for k in voicing(sym, pitch("A3"), pitch("A4"))[:3]:
                        Score.note(strings, b0, 5.95, k, 54 + 8 * verse_no)
                for k in voicing(sym, pitch("C3"), pitch("C4")):
                    Score.note(pad, b0, 5.95, k, 46)
                if bar % 4 == 0:
                    for r in range(12):
                        Score.note(drums, b0 + r * 0.5, 0.4, RIDE, 18 + r * 3)
                    Score.note(drums, b0 + 6, 1, CRASH, 40)
                if verse_no == 2:
                    Score.note(drums, b0, 0.4, CONGA_LO, 44)
                    Score.note(drums, b0 + 3, 0.4, CONGA_HI, 36)
            beat += len(prog) * 6
    for k in voicing("Am", pitch("A2"), pitch("E4")):
        Score.note(guitar, beat, 6, k, 70)
        Score.note(strings, beat, 8, k + 12, 60)
    Score.note(bass, beat, 6, pitch("A1"), 80)
    return s, beat + 8


# Fanfares: short, to the bar; rests are given as None.
def fanfare(name, tempo, melody, harmony, program=TRUMPET, timpani=True, cymbal=True):
    s = Score(tempo)
    lead = s.track("Lead", program, volume=110, reverb=60)
    section = s.track("Brass", BRASS, volume=96, reverb=60, pan=50)
    low = s.track("Low brass", TROMBONE, volume=96, reverb=50, pan=80)
    perc = s.track("Timpani", TIMPANI, volume=100, reverb=60)
    drums = s.track("Drums", 0, channel=9, volume=90, reverb=60)
    beat = 0.0
    for key, length in melody:
        if key:
            Score.note(lead, beat, length * 0.92, pitch(key), 104)
        beat += length
    beat = 0.0
    for sym, length in harmony:
        tones = voicing(sym, pitch("F3"), pitch("C5"))
        for k in tones[-3:]:
            Score.note(section, beat, length * 0.95, k, 86)
        root = chord(sym)[0]
        Score.note(low, beat, length * 0.95, pitch("C2") + root, 90)
        if timpani:
            Score.note(perc, beat, 0.5, pitch("C2") + root if root < 8 else pitch("C2") + root - 12, 96)
        beat += length
    if cymbal:
        Score.note(drums, beat - harmony[-1][1], 2.0, CRASH, 100)
    return s, beat + 1.5


def ship_horn():
    """A ship's whistle: two low reeds and a tuba a fifth apart, a slow swell, a long blast and a
    short one, the harbour answering with its echo (added when rendered)."""
    s = Score(60)
    reeds = s.track("Baritone sax", 67, volume=120, reverb=100)
    bassoon = s.track("Bassoon", 70, volume=110, reverb=100, pan=54)
    tuba = s.track("Tuba", TUBA, volume=120, reverb=100, pan=74)
    for start, length in ((0.0, 2.2), (2.6, 0.9)):
        for t, key in ((reeds, pitch("F2")), (bassoon, pitch("C3")), (tuba, pitch("F1"))):
            Score.control(t, start, 11, 40)
            for k in range(8):
                Score.control(t, start + k * 0.05, 11, 40 + k * 11)
            Score.note(t, start, length, key, 118)
    return s, 5.0


def ship_bell():
    """The ship's bell: two double strikes of a tubular bell, as a watch is rung."""
    s = Score(100)
    bell = s.track("Bell", 14, volume=120, reverb=90)
    for on in (0.0, 0.45, 1.4, 1.85):
        Score.note(bell, on, 1.2, pitch("A5"), 110 if on in (0.0, 1.4) else 96)
    return s, 4.5


EFFECTS = {
    "ShipHorn": ship_horn,
    "ShipBell": ship_bell,
    # level up: a rising call and a full chord
    "Victory": lambda: fanfare("Victory", 132, [("C5", 0.5), ("E5", 0.5), ("G5", 0.5), ("C6", 1.5), ("G5", 0.5), ("C6", 2)],
                               [("C", 1.5), ("G", 0.5), ("C", 3.5)]),
    # grade up: the same call a fourth higher, broader
    "Victory2": lambda: fanfare("Victory2", 112, [("F4", 0.5), ("A4", 0.5), ("C5", 0.5), ("F5", 1), ("E5", 0.5), ("F5", 0.5), ("A5", 2.5)],
                                [("F", 2), ("C", 1), ("F", 3)]),
    # a purchase done, a reward won
    "Win": lambda: fanfare("Win", 140, [("G4", 0.33), ("C5", 0.33), ("E5", 0.34), ("G5", 1), ("E5", 0.5), ("G5", 1.5)],
                           [("C", 2), ("C", 2)]),
    "TaDa": lambda: fanfare("TaDa", 120, [("G4", 0.25), ("C5", 1.75)], [("G", 0.25), ("C", 1.75)], cymbal=True),
    "TaDa2": lambda: fanfare("TaDa2", 120, [("A4", 0.25), ("D5", 1.75)], [("A", 0.25), ("D", 1.75)], program=FRENCH_HORN),
}

MUSIC = {"Atlantis": title_theme, "jazz_01_ost": port_jazz, "jazz_02_ost": sea_voyage}


# ------------------------------------------------------------------ rendering

def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (" ".join(cmd), r.stderr))
    return r.stderr


def render(midi_path, wav_path, seconds):
    run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-o", "synth.reverb.active=1", "-o", "synth.chorus.active=1",
         "-F", wav_path, SOUND_FONT, midi_path])
    # cut to the piece's length plus its reverb tail
    cut = wav_path + ".cut.wav"
    run(["sox", "-V1", wav_path, cut, "trim", "0", "%.3f" % seconds, "fade", "t", "0.02", "%.3f" % seconds, "0.8"])
    os.replace(cut, wav_path)


def level_of(wav):
    err = run(["sox", "-V1", wav, "-n", "stats"])
    peak = rms = None
    for line in err.splitlines():
        if line.startswith("Pk lev dB"):
            peak = float(line.split()[-1])
        if line.startswith("RMS lev dB"):
            rms = float(line.split()[-1])
    return peak, rms


def build(out, only, midi_only):
    os.makedirs(os.path.join(HERE, "midi"), exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="hvcompose")
    try:
        for name, make in list(MUSIC.items()) + list(EFFECTS.items()):
            if only and name != only:
                continue
            score, beats = make()
            midi_path = os.path.join(HERE, "midi", name + ".mid")
            with open(midi_path, "wb") as f:
                f.write(score.bytes())
            seconds = score.seconds(beats)
            print("%-12s %6.1f s" % (name, seconds))
            if midi_only:
                continue
            wav = os.path.join(tmp, name + ".wav")
            render(midi_path, wav, seconds)
            peak, rms = level_of(wav)
            is_music = name in MUSIC
            gain = min(MUSIC_RMS - rms, -2.5 - peak) if is_music else EFFECT_PEAK - peak
            final = os.path.join(tmp, name + ".final.wav")
            fx = ["echo", "0.8", "0.7", "420", "0.25", "900", "0.12"] if name == "ShipHorn" else []
            if fx:
                echoed = os.path.join(tmp, name + ".echo.wav")
                run(["sox", "-V1", wav, echoed] + fx)
                peak, _ = level_of(echoed)
                wav, gain = echoed, EFFECT_PEAK - peak
            run(["sox", "-V1", wav, "-b", "16", final, "gain", "%.2f" % gain] + (["remix", "-"] if not is_music else []))
            if is_music:
                run(["lame", "--quiet", "-V", "4", final, os.path.join(out, "music", name + ".mp3")])
            else:
                run(["oggenc", "-Q", "-q", "4", "-o", os.path.join(out, "effect", name + ".ogg"), final])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "sound"))
    ap.add_argument("--only", default="")
    ap.add_argument("--midi-only", action="store_true")
    a = ap.parse_args()
    if not a.midi_only:
        for tool in ("fluidsynth", "sox", "oggenc", "lame"):
            if not shutil.which(tool):
                sys.exit("%s not found: run scripts/deps.sh --tools" % tool)
        if not os.path.exists(SOUND_FONT):
            sys.exit("%s not found: run scripts/deps.sh --tools" % SOUND_FONT)
    build(a.out, a.only, a.midi_only)


if __name__ == "__main__":
    main()
