#!/usr/bin/env python3
"""Renders the game's sounds into assets/Sounds from the text sources next to this script.

effects.txt   sox synthesis recipes for the short effects          -> <name>.wav
scores/*.txt  scores for the music and the win and lose jingles    -> <name>.ogg

Music is written as a MIDI file (the standard library is enough for that), played by FluidSynth
with Debian's TimGM6mb General MIDI sound font, cut to an exact loop and encoded with oggenc.
Every file is then levelled to the same loudness with its peak kept under -1 dBFS.
Run it through generate.sh, which installs the tools first.
"""
import array
import os
import re
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "Sounds"))
SOUNDFONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
RATE = 44100
PPQ = 480

# Loudness targets (RMS dBFS) and the highest peak allowed before encoding (dBFS).
TARGET_RMS = {"effect": -19.0, "jingle": -19.0, "music": -21.0}
PEAK_CAP = {"wav": -1.5, "ogg": -2.0}


def run(args, **kw):
    if args[0] == "sox":
        args = ["sox", "-R"] + args[1:]  # repeatable noise and dither: the same files every time
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def stats(path):
    """Peak and RMS level in dBFS of the whole file (all channels)."""
    err = run(["sox", path, "-n", "stats"]).stderr
    peak = float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", err).group(1))
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", err).group(1))
    return peak, rms


def level(src, dst, kind, container):
    peak, rms = stats(src)
    gain = TARGET_RMS[kind] - rms
    gain = min(gain, PEAK_CAP[container] - peak)
    run(["sox", src, dst, "gain", "%.2f" % gain])


# ---- effects ----------------------------------------------------------------------------------

def render_effects(tmp):
    made = []
    with open(os.path.join(HERE, "effects.txt")) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, recipe = line.partition("=")
            name = name.strip()
            layers = [l.split() for l in recipe.split(";") if l.strip()]
            if not name or not layers:
                sys.exit("effects.txt:%d: expected 'name = layer ; layer ...'" % number)
            parts = []
            for i, layer in enumerate(layers):
                # "pad S" first in a recipe reads as a delay; sox wants it after the synth.
                if layer[0] == "pad":
                    layer = layer[2:] + layer[:2]
                part = os.path.join(tmp, "%s_%d.wav" % (name, i))
                run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", part] + layer)
                parts.append(part)
            mixed = os.path.join(tmp, name + "_mix.wav")
            if len(parts) == 1:
                run(["sox", parts[0], mixed])
            else:
                run(["sox", "-m"] + parts + [mixed])
            out = os.path.join(OUT, name + ".wav")
            level(mixed, out, "effect", "wav")
            made.append(out)
    return made


# ---- scores -----------------------------------------------------------------------------------

NOTE_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORDS = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
          "m7": (0, 3, 7, 10), "dim": (0, 3, 6), "sus4": (0, 5, 7), "6": (0, 4, 7, 9),
          "add9": (0, 4, 7, 14)}
DRUMS = {"K": 36, "S": 38, "H": 42, "O": 46, "W": 76, "w": 77, "C": 75, "T": 54, "P": 39,
         "B": 56, "R": 51}


class ScoreError(Exception):
    pass


def duration(text):
    m = re.fullmatch(r"(1|2|4|8|16|32)(\.?)(t?)", text)
    if not m:
        raise ScoreError("bad duration '%s'" % text)
    ticks = PPQ * 4 // int(m.group(1))
    if m.group(2):
        ticks = ticks * 3 // 2
    if m.group(3):
        ticks = ticks * 2 // 3
    return ticks


def pitch(text):
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", text)
    if not m:
        raise ScoreError("bad pitch '%s'" % text)
    pc = NOTE_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return 12 * (int(m.group(3)) + 1) + pc


def chord(text):
    m = re.fullmatch(r"([A-G])([#b]?)(.*)", text)
    if not m or m.group(3) not in CHORDS:
        raise ScoreError("bad chord '%s'" % text)
    root = NOTE_PC[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    return root, CHORDS[m.group(3)]


def degree(text, ch, octave):
    """A chord tone: R, 3, 5, 7, 8 (root an octave up), 9; ',' lowers and "'" raises an octave."""
    m = re.fullmatch(r"(R|3|5|7|8|9)([,']*)", text)
    if not m:
        raise ScoreError("bad chord tone '%s'" % text)
    root, intervals = ch
    base = 12 * (octave + 1) + root
    d = m.group(1)
    if d == "R":
        step = 0
    elif d == "3":
        step = intervals[1]
    elif d == "5":
        step = intervals[2]
    elif d == "7":
        step = intervals[3] if len(intervals) > 3 else 12
    elif d == "9":
        step = 14
    else:
        step = 12
    return base + step + 12 * (m.group(2).count("'") - m.group(2).count(","))


class Part:
    def __init__(self, name, opts):
        self.name = name
        self.program = int(opts.get("program", 0))
        self.velocity = int(opts.get("velocity", 90))
        self.octave = int(opts.get("octave", 4))
        self.drums = "drums" in opts
        self.pan = int(opts.get("pan", 64))
        self.legato = float(opts.get("legato", 0.9))
        self.notes = []    # explicit tokens
        self.pattern = []  # one bar, repeated over the chords


def parse_score(path):
    score = {"tempo": 120, "meter": 4, "loop": False, "chords": [], "parts": []}
    part = None
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = re.sub(r"(^|\s)#.*", "", raw).rstrip()  # F#4 is a note, " # ..." a comment
            if not line.strip():
                continue
            words = line.replace("|", " ").split()
            try:
                key = words[0]
                if key == "tempo":
                    score["tempo"] = int(words[1])
                elif key == "meter":
                    score["meter"] = int(words[1])
                elif key == "loop":
                    score["loop"] = words[1] == "yes"
                elif key == "chords":
                    score["chords"] += [[chord(c) for c in bar.split("/")] for bar in words[1:]]
                elif key == "part":
                    opts = dict(w.split("=", 1) if "=" in w else (w, "") for w in words[2:])
                    part = Part(words[1], opts)
                    score["parts"].append(part)
                elif key in ("notes", "pattern"):
                    if not part:
                        raise ScoreError("'%s' before any part" % key)
                    getattr(part, key).extend(words[1:])
                else:
                    raise ScoreError("unknown line '%s'" % key)
            except ScoreError as e:
                sys.exit("%s:%d: %s" % (os.path.relpath(path), number, e))
    return score


def part_events(score, part, bars):
    """(tick, length, notes) of one pass through the score."""
    bar = PPQ * score["meter"]
    events = []
    if part.notes:
        t = 0
        for tok in part.notes:
            what, _, dur = tok.partition(":")
            ticks = duration(dur)
            if what != "r":
                notes = [DRUMS[d] for d in what.split("+")] if part.drums else [pitch(p) for p in what.split("+")]
                events.append((t, ticks, notes))
            t += ticks
        if score["chords"] and t != bars * bar:
            raise ScoreError("part %s lasts %d beats, the chords %d" % (part.name, t // PPQ, bars * score["meter"]))
    elif part.pattern:
        for b in range(bars):
            t = 0
            for tok in part.pattern:
                what, _, dur = tok.partition(":")
                ticks = duration(dur)
                if what != "r":
                    at = b * bar + t
                    chords = score["chords"][b] if score["chords"] else [(0, CHORDS[""])]
                    ch = chords[min(len(chords) - 1, t * len(chords) // bar)]
                    if part.drums:
                        notes = [DRUMS[d] for d in what.split("+")]
                    else:
                        tones = ["R", "3", "5"] if what == "T" else what.split("+")
                        notes = [degree(d, ch, part.octave) for d in tones]
                    events.append((at, ticks, notes))
                t += ticks
            if t != bar:
                raise ScoreError("pattern of part %s lasts %d ticks, a bar is %d" % (part.name, t, bar))
    return events


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def bars_of(score):
    """The chords' bars; a score without chords lasts as long as its longest part."""
    if score["chords"]:
        return len(score["chords"])
    bar = PPQ * score["meter"]
    longest = max(sum(duration(tok.partition(":")[2]) for tok in p.notes) for p in score["parts"])
    return max(1, -(-longest // bar))


def write_midi(score, path, passes, tail_beats):
    bars = bars_of(score)
    bar = PPQ * score["meter"]
    tracks = []
    tempo = 60000000 // score["tempo"]
    meta = b"\x00\xff\x51\x03" + struct.pack(">I", tempo)[1:]
    end = passes * bars * bar + tail_beats * PPQ
    tracks.append(meta + vlq(end) + b"\xff\x2f\x00")
    channel = 0
    for part in score["parts"]:
        ch = 9 if part.drums else channel
        if not part.drums:
            channel += 1
            if channel == 9:
                channel = 10
        msgs = [(0, bytes([0xC0 | ch, part.program])), (0, bytes([0xB0 | ch, 10, part.pan])),
                (0, bytes([0xB0 | ch, 93, 0])), (0, bytes([0xB0 | ch, 91, 40]))]
        for p in range(passes):
            for at, length, notes in part_events(score, part, bars):
                start = p * bars * bar + at
                stop = start + max(1, int(length * (0.5 if part.drums else part.legato)))
                for n in notes:
                    msgs.append((start, bytes([0x90 | ch, n, part.velocity])))
                    msgs.append((stop, bytes([0x80 | ch, n, 0])))
        msgs.sort(key=lambda m: (m[0], m[1][0] & 0xF0 == 0x90))
        data, last = b"", 0
        for t, m in msgs:
            data += vlq(t - last) + m
            last = t
        data += vlq(max(0, end - last)) + b"\xff\x2f\x00"
        tracks.append(data)
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ))
        for t in tracks:
            f.write(b"MTrk" + struct.pack(">I", len(t)) + t)


def render_score(path, tmp):
    name = os.path.splitext(os.path.basename(path))[0]
    score = parse_score(path)
    try:
        bars = bars_of(score)
        seconds = bars * score["meter"] * 60.0 / score["tempo"]
        mid = os.path.join(tmp, name + ".mid")
        # A loop is played three times and the middle pass kept: its start already carries the
        # reverb of the pass before, so the end runs into the start without a seam.
        write_midi(score, mid, 3 if score["loop"] else 1, 0 if score["loop"] else 4)
    except ScoreError as e:
        sys.exit("%s: %s" % (os.path.relpath(path), e))
    wav = os.path.join(tmp, name + ".wav")
    run(["fluidsynth", "-ni", "-q", "-C", "0", "-R", "1", "-g", "0.5", "-r", str(RATE), "-F", wav,
         SOUNDFONT, mid])
    cut = os.path.join(tmp, name + "_cut.wav")
    if score["loop"]:
        frames = round(seconds * RATE)
        if frames % 64:
            sys.exit("%s: a loop of %.4f s is not a whole number of synth blocks; pick another tempo"
                     % (os.path.relpath(path), seconds))
        run(["sox", wav, cut, "trim", "%ds" % frames, "%ds" % frames])
    else:
        # The jingle, then its ring-out until it fades under -60 dB.
        trimmed = os.path.join(tmp, name + "_trim.wav")
        run(["sox", wav, trimmed, "reverse", "silence", "1", "0.02", "-60d", "reverse"])
        run(["sox", trimmed, cut, "fade", "q", "0", "-0", "0.15"])
    levelled = os.path.join(tmp, name + "_lev.wav")
    level(cut, levelled, "music" if score["loop"] else "jingle", "ogg")
    out = os.path.join(OUT, name + ".ogg")
    run(["oggenc", "-Q", "-q", "5", "--serial", "1", "-o", out, levelled])
    return out, score["loop"]


def seam(path):
    """How far the last sample of a loop is from its first, against the loop's own steps: the
    99.9th percentile of the jumps between neighbouring samples. A seam under it is inaudible."""
    raw = subprocess.run(["sox", path, "-t", "s16", "-c", "1", "-"], check=True, capture_output=True).stdout
    x = array.array("h", raw)
    steps = sorted(abs(x[i + 1] - x[i]) for i in range(0, len(x) - 1))
    return abs(x[0] - x[-1]), steps[int(len(steps) * 0.999)]


def check(files, loops):
    """Every file peaks under -1 dBFS; loops join without a jump at the seam."""
    ok = True
    for path in files:
        peak, rms = stats(path)
        seconds = float(run(["soxi", "-D", path]).stdout)
        note = ""
        if peak >= -1.0:
            note = "  PEAK TOO HIGH"
            ok = False
        if path in loops:
            jump, typical = seam(path)
            note += "  seam %d (steps up to %d)" % (jump, typical)
            if jump > typical:
                note += " SEAM CLICKS"
                ok = False
        print("%-24s %6.2f s  peak %6.2f dBFS  rms %6.2f dBFS%s" % (os.path.basename(path), seconds, peak, rms, note))
    return ok


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        files = render_effects(tmp)
        loops = set()
        scores = os.path.join(HERE, "scores")
        for entry in sorted(os.listdir(scores)):
            if entry.endswith(".txt"):
                out, loop = render_score(os.path.join(scores, entry), tmp)
                files.append(out)
                if loop:
                    loops.add(out)
    if not check(files, loops):
        sys.exit("some sounds do not pass their checks")


if __name__ == "__main__":
    main()
