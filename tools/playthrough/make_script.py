#!/usr/bin/env python3
"""Writes the scenario script that plays the whole game, level 1 to 50, through the menus.

    tools/playthrough/make_script.py [--tickle build/release/app/tickle] [--out FILE]

The default FILE is tests/app/scenarios/play_through.txt, which tests/app/play_through_test.cpp
runs with `tickle sim` from a fresh data folder. Run this again when a level's hint steps or the
menus change, and commit its output.

The script plays as a new player does: the first launch opens level 1 by itself; from its win
popup the player goes to the main menu and picks level 2 in the level list; from then on the win
popup's next button, now and then the list (from the win popup or the HUD) or the main menu's play
button, leads on, up to level 50, whose next button opens the list at its top. Each level is won
by its hint steps (`Levels/Level_N.json`), played the way `tickle verify` plays them: a swap step
once the character is clear of both cells (`until clear A B`), an event step by waiting for its
item or trap (`until step I`).

What a player sees between levels decides what they tap next: a tutorial card, the rate popup or
an interstitial ad page may come up. So the script is written level by level, and the part
written so far is run (with the same seed and a fresh data folder) whenever the next line depends
on what is on screen; a tap then answers what the trace says is open.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = 50
STEP_TIMEOUT = 30  # seconds a step may take, as verify allows
WIN_TIMEOUT = 60

# How each level after the first is reached from the win popup of the one before: mostly the
# next button, now and then the level list or the main menu, so every way on is played.
VIA_LIST = {8, 17, 26, 35, 44}
VIA_HUD_LIST = {12, 31}
VIA_MENU = {5, 21, 40}


def hint_steps(level):
    """The hint steps of level N: ("swap", a, b) with cell indexes, or ("event", ref)."""
    with open(os.path.join(ROOT, "assets", "Levels", f"Level_{level}.json")) as f:
        root = json.load(f)["root"]
    ids = {}

    def walk(obj):
        if "id" in obj:
            ids[obj["id"]] = obj
        for child in obj.get("children", []):
            walk(child)

    walk(root)

    def fields(obj, kind):
        for c in obj.get("components", []):
            if c.get("type") == kind:
                return c.get("fields", {})
        raise SystemExit(f"Level_{level}.json: {obj.get('name')} has no {kind}")

    level_fields = fields(root, "Level")
    cells = [c["ref"] for c in fields(ids[level_fields["board"]["ref"]], "Board")["cells"]]
    steps = []
    for h in level_fields["hints"]:
        f = fields(ids[h["ref"]], "Hint")
        if f.get("itemCollect"):
            steps.append(("event", f["itemCollect"]["ref"]))
        else:
            steps.append(("swap", cells.index(f["originalCell"]["ref"]), cells.index(f["targetCell"]["ref"])))
    return steps


class Player:
    def __init__(self, tickle):
        self.tickle = tickle
        self.lines = ["# Plays the whole game from a fresh data folder, level 1 to 50, through the menus.",
                      "# Written by tools/playthrough/make_script.py from the levels' hint steps; do not edit.",
                      "start"]
        self.last_load = -1  # the frame the level in play was loaded in

    def add(self, *lines):
        self.lines.extend(lines)

    def run(self, probe=False):
        """Runs the script so far; returns its trace records. With `probe` a picture taken at the
        end marks the frame the script has reached (its log record)."""
        with tempfile.TemporaryDirectory(prefix="playthrough-") as tmp:
            script = os.path.join(tmp, "script.txt")
            with open(script, "w") as f:
                f.write("\n".join(self.lines + (["shot probe.png"] if probe else [])) + "\n")
            trace = os.path.join(tmp, "trace.jsonl")
            r = subprocess.run([self.tickle, "sim", script, "--trace", trace, "--data-dir",
                                os.path.join(tmp, "data")], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, cwd=tmp)
            if r.returncode != 0:
                kept = os.path.join(tempfile.gettempdir(), "playthrough-failed.txt")
                with open(kept, "w") as f:
                    f.write("\n".join(self.lines) + "\n")
                sys.exit(f"the script so far ({kept}) fails:\n" + r.stderr.strip().splitlines()[-1])
            with open(trace) as f:
                return [json.loads(line) for line in f]

    def open_screens(self):
        """The screens open at the end of the script so far, and the last list record."""
        shown = {}
        last_list = None
        for rec in self.run():
            if rec["kind"] == "screen":
                shown[rec["name"]] = rec["action"] == "open"
            elif rec["kind"] == "list":
                last_list = rec
        return {name for name, up in shown.items() if up}, last_list

    def answer_popups(self):
        """Closes what came up over the win popup: an ad page, the rate popup."""
        while True:
            shown, _ = self.open_screens()
            if "Ad" in shown:
                self.add("tap CloseAdButton", "wait 0.5")
            elif "RatePopup" in shown:
                self.add("wait 1.2", "tap LaterButton", "wait 0.5")
            else:
                return

    def read_tutorial(self):
        """Taps the tutorial card away, a page at a time, once the level is uncovered."""
        for _ in range(8):
            shown, _ = self.open_screens()
            if "TutorialPopup" not in shown:
                return
            self.add("tap OkButton", "wait 0.2")
        sys.exit("a tutorial card does not go")

    def pick_in_list(self, level):
        """Scrolls the shown level list until the cell of `level` is in view, then taps it."""
        row = (level - 1) // 3
        for _ in range(20):
            _, rng = self.open_screens()
            # a row wholly in view: inside the range, or at an end the list cannot pass
            if rng and (rng["first"] < row < rng["last"] or row == rng["first"] == 0 or
                        row == rng["last"] == (LEVELS - 1) // 3):
                break
            self.add(f"scroll {'400' if rng and row >= rng['last'] else '-400'}", "wait 1")
        self.add(f"tap LevelCell_{level}")

    def look_at_board(self, level):
        """Waits for the fade to uncover the board, reads the tutorial card, and looks at the
        board until half a second after the level started, as `tickle verify` does."""
        for _ in range(20):
            records = self.run(probe=True)
            loads = [r["frame"] for r in records if r["kind"] == "level" and r["action"] == "load" and r["id"] == level]
            fading = False
            for r in records:
                if r["kind"] == "screen" and r["name"] == "Fade":
                    fading = r["action"] == "open"
            if loads and loads[-1] > self.last_load and not fading:
                break
            self.add("wait 0.25")  # the fade still covers the board
        else:
            sys.exit(f"level {level} does not load")
        self.last_load = loads[-1]
        fades = [r["frame"] for r in records if r["kind"] == "screen" and r["name"] == "Fade" and r["action"] == "close"]
        now = [r["frame"] for r in records if r["kind"] == "log" and "shot: probe.png" in r["msg"]]
        # the card comes up just after the fade's last frame; a player reacts a little later
        uncovered = max([loads[-1]] + [f for f in fades if f >= loads[-1]]) + 3
        if uncovered > now[-1]:
            self.add(f"wait {(uncovered - now[-1]) / 60:.3f}")
        self.read_tutorial()
        records = self.run(probe=True)
        now = [r["frame"] for r in records if r["kind"] == "log" and "shot: probe.png" in r["msg"]]
        look = loads[-1] + 30 - now[-1]
        if look > 0:
            self.add(f"wait {look / 60:.3f}")

    def play(self, level):
        self.add("", f"# Level {level}")
        self.look_at_board(level)
        for i, step in enumerate(hint_steps(level)):
            if step[0] == "swap":
                self.add(f"until clear {step[1]} {step[2]} {STEP_TIMEOUT}", f"drag {step[1]} {step[2]}")
            else:
                self.add(f"until step {i} {STEP_TIMEOUT}  # {step[1]}")
        self.add(f"until win {WIN_TIMEOUT}", "until popup 5", "wait 0.6")  # the popup grows in
        self.answer_popups()

    def on_to(self, level):
        """From the win popup of level - 1 to level `level`."""
        if level == 2:
            self.add("tap MenuButton", "wait 1.5", "tap LevelButton", "wait 1.5")
            self.pick_in_list(level)
        elif level in VIA_LIST:
            self.add("tap ListButton", "wait 1.5")
            self.pick_in_list(level)
        elif level in VIA_HUD_LIST:
            # on to the next level, then back out through the HUD's list button, and in again
            self.add("tap NextButton", "wait 1.5")
            self.read_tutorial()
            self.add("tap ListButton", "wait 1.5")
            self.pick_in_list(level)
        elif level in VIA_MENU:
            self.add("tap MenuButton", "wait 1.5", "tap PlayButton")
        else:
            self.add("tap NextButton")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tickle", default=os.path.join(ROOT, "build", "release", "app", "tickle"))
    ap.add_argument("--out", default=os.path.join(ROOT, "tests", "app", "scenarios", "play_through.txt"))
    args = ap.parse_args()
    p = Player(args.tickle)
    for level in range(1, LEVELS + 1):
        if level > 1:
            p.on_to(level)
        p.play(level)
        print(f"level {level}: {len(p.lines)} lines", file=sys.stderr)
    # After the last level the next button opens the list at its top.
    p.add("", "# After the last level", "tap NextButton", "wait 2")
    p.run()
    with open(args.out, "w") as f:
        f.write("\n".join(p.lines) + "\n")


if __name__ == "__main__":
    main()
