#!/usr/bin/python3
"""The program driven as a blind user drives it: keyboard only, with the
real Orca screen reader, hearing what Orca says. The split button takes no
focus, so it is reached with Orca's flat review and pressed with Orca's
click; the result, the message and the about box must be heard without
extra keys. Prints, step by step, what Orca said.

    test_orca.py --program build/src/kavlotrimesk --screenshots DIR [unittest options]
"""

import os
import re
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import StepFailed, text_of, wait_for  # noqa: E402
from texts import (  # noqa: E402
    ABOUT, ABOUT_LINES, BUTTON, C7389, DESCRIPTIONS, FIELD, FIELD_ROLES, NUMBER, REJECTION,
    TITLE, TITLE_PREFIX)

# Orca takes two presses of one key within half a second for a different
# command; its commands are given slower than that.
ORCA_KEY_PAUSE = 0.7
# Flat review steps from the bottom of the window back to the button.
MOST_REVIEW_STEPS = 12

# What must be heard: patterns, since Orca adds roles and pauses of its own.
COUNTS_7389 = [
    rf"{re.escape(description)} {count}\b" for description, count in zip(DESCRIPTIONS, C7389)]
SPLIT_7389 = [re.escape(NUMBER + "7389")] + COUNTS_7389


def typed_line(amount):
    """The field's line on the braille display once amount is typed: its
    whole text, then the end of the text (Orca 48 adds the description).
    Orca shows each text it is told of; on a busy machine it may learn of
    two keys at once."""
    return rf"(?:^|\s){re.escape(amount)} \$l(?:\s|$)"


ABOUT_HEARD = [re.escape(text) for text in (ABOUT, *ABOUT_LINES)]
# The about box's line on the braille display: its title, the program's
# name and version.
ABOUT_BRAILLED = [rf"{re.escape(ABOUT)}\b.*{re.escape(ABOUT_LINES[0])}\W+{re.escape(ABOUT_LINES[1])}"]


class KeyLeaked(StepFailed):
    pass


class OrcaWalk(unittest.TestCase):
    desktop = None
    program_path = None

    def setUp(self):
        self.desktop.start()
        self.addCleanup(self.desktop.stop)
        self.program = None

    def tearDown(self):
        if self.program is not None:
            self.program.stop()

    # --- the program through AT-SPI, to check what Orca's keys did --------------

    def field_text(self):
        return text_of(self.program.find_one(FIELD_ROLES, FIELD))

    def enter_amount(self, amount):
        """Types the amount into the field over what is there. A numpad key
        of Orca's that reached the field on a busy machine is undone here."""
        for _ in range(3):
            self.desktop.key("End", "shift+Home")
            self.desktop.type(amount)
            try:
                wait_for(f"the field to read {amount}", self.field_text,
                         lambda text: text == amount, timeout=5)
                return
            except StepFailed:
                continue
        raise StepFailed(f"the field reads {self.field_text()!r}, not {amount!r}")

    # --- Orca ----------------------------------------------------------------

    def step(self, name, action, patterns, brailled=(), timeout=30):
        """Does action, then waits until Orca has said every pattern (each in
        some utterance since the action) and shown every brailled pattern
        (each in some braille line since the action). Prints what was heard
        and brailled."""

        mark = self.desktop.mark()
        action()

        def given():
            return self.desktop.heard_since(mark), self.desktop.brailled_since(mark)

        def complete(output):
            said, lines = output
            return (all(any(re.search(p, u) for u in said) for p in patterns)
                    and all(any(re.search(p, line) for line in lines) for p in brailled))
        try:
            wait_for(f"Orca to say {patterns} and braille {list(brailled)}", given, complete,
                     timeout=timeout)
        finally:
            said, lines = given()
            print(f"[{name}] heard: {said}\n[{name}] brailled: {lines}", flush=True)

    def orca(self, key, orca_modifier=False):
        time.sleep(ORCA_KEY_PAUSE)
        if orca_modifier:
            self.desktop.orca_key(key)
        else:
            self.desktop.key(key)

    def click_button_by_flat_review(self, amount):
        """Flat review from the bottom of the window back to the button, then
        Orca's left click on it; the field must still hold amount then."""
        mark = self.desktop.mark()
        self.orca("KP_Subtract")  # flat review on
        self.orca("KP_Page_Up", orca_modifier=True)  # to the bottom of the window
        self.orca("KP_Begin")  # the current item
        for _ in range(MOST_REVIEW_STEPS):
            try:
                wait_for(f"flat review to read {BUTTON}", lambda: self.desktop.heard_since(mark),
                         lambda said: any(BUTTON in u for u in said), timeout=3)
                break
            except StepFailed:
                mark = self.desktop.mark()
                self.orca("KP_Left")  # the previous item
        else:
            raise StepFailed(f"flat review never reached {BUTTON}")
        if self.field_text() != amount:
            raise KeyLeaked(f"the field reads {self.field_text()!r} before the click")
        self.orca("KP_Divide")  # Orca's left click

    def split_by_orca(self, amount):
        """Enters amount and presses the button through flat review. On a
        busy machine a keypad key may reach the field before Orca takes it:
        then flat review is left, and the amount entered again."""
        for _ in range(3):
            self.enter_amount(amount)
            try:
                self.click_button_by_flat_review(amount)
                return
            except KeyLeaked as leak:
                print(f"[{amount}] {leak}; again", flush=True)
                self.leave_flat_review()
        raise StepFailed(f"Orca's keys kept reaching the field while entering {amount}")

    def leave_flat_review(self):
        """KP_Subtract toggles flat review; Orca may have left it already
        when the focus moved."""
        for _ in range(2):
            mark = self.desktop.mark()
            self.orca("KP_Subtract")
            said = wait_for("Orca to enter or leave flat review",
                            lambda: " ".join(self.desktop.heard_since(mark)),
                            lambda said: "flat review" in said, timeout=10)
            if "Leaving flat review" in said:
                return
        raise StepFailed("flat review could not be left")

    def start(self):
        self.program = harness.Program(self.desktop, [self.program_path],
                                       os.path.join(self.desktop.log_dir, "kavlotrimesk.log"))

    def test_walk(self):
        key = self.desktop.key
        # Orca 43 names the field's role after its value, Orca 48 before it.
        self.step("start", self.start, [re.escape(TITLE),
                                        re.escape(FIELD) + r"(?: spin button)? 0\b"])
        self.step("flat review to the button, Orca's click",
                  lambda: self.split_by_orca("7389"), SPLIT_7389,
                  brailled=[typed_line("7389")] + COUNTS_7389)
        self.leave_flat_review()

        self.step("the out-of-range amount, Orca's click",
                  lambda: self.split_by_orca("1000000001"), [re.escape(REJECTION)],
                  brailled=[typed_line("1000000001"), re.escape(REJECTION)])
        self.step("the message closed, back in the field",
                  lambda: key("Return"), [r"\b1000000001\b"])
        self.leave_flat_review()

        self.step("Ctrl+A", lambda: key("ctrl+a"), ABOUT_HEARD, brailled=ABOUT_BRAILLED)
        # Back in the main window: Orca 43 reads the field again, Orca 48
        # names the window, whose focus it already knew.
        self.step("Enter presses O.K.", lambda: key("Return"),
                  [rf"\b1000000001\b|^{re.escape(TITLE_PREFIX)}7389 frame$"])
        self.step("Ctrl+K", lambda: key("ctrl+k"), [])
        self.assertEqual(self.program.wait_exit(timeout=30), 0)


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0], desktop="orca")
    OrcaWalk.program_path = args.program
    OrcaWalk.desktop = harness.make_desktop(args, logs=".")
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
