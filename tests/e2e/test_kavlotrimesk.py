#!/usr/bin/python3
"""End-to-end tests: the built program in its own process on a private X
desktop, used only through X input and read through window titles and the
accessibility tree, as a user and a screen reader see it.

    test_kavlotrimesk.py --program build/src/kavlotrimesk --screenshots DIR [unittest options]

Each scenario is a row of the table SCENARIOS: a name and a list of steps,
run against a freshly started program.
"""

import argparse
import os
import sys
import unittest
import warnings

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import StepFailed, text_of, wait_for  # noqa: E402

TITLE = "KavloTRIMESK 1.0"
TITLE_PREFIX = "KavloTRIMESK 1.0 - číslo "
REJECTION = "Zadané číslo musí byť v rozsahu 0 až 1 000 000 000!"
FIELD = "Suma v Sk (Slovenských korunách)"
BUTTON = "ROZDELIŤ SUMU"
ABOUT = "About"
ABOUT_OK = "O.K."
DESCRIPTIONS = [
    "Päťtisíckorunáčky:", "Tisíckorunáčky:", "Päťstokorunáčky:", "Dvestokorunáčky:",
    "Stokorunáčky:", "Päťdesiatkorunáčky:", "Dvadsaťkorunáčky:", "Desaťkorunáčky:",
    "Päťkorunáčky:", "Dvojkorunáčky:", "Korunáčky:",
]
FIELD_ROLES = {"text", "entry", "spin button"}

# The main window's client area lies below the menu bar.
CLIENT_SIZE = (443, 252)
MAIN_PLACE = (202, 125)
FIELD_RECT = (32 + 220, 16 + 4, 145, 22)        # inside the black panel
BUTTON_RECT = (264 + 2, 208 + 2, 136, 24)       # inside its panel
ABOUT_SIZE = (248, 144)
ABOUT_OK_RECT = (168 + 2, 110 + 2, 63, 22)

ZERO = (0,) * 11
C7389 = (1, 2, 0, 1, 1, 1, 1, 1, 1, 2, 0)


def centre(rect, dx=0):
    x, y, w, h = rect
    return x + w // 2 + dx, y + h // 2


def split(amount, counts):
    """Steps: type an amount, click the button, see its title and counts."""
    return [("type", amount), ("click_split",),
            ("shows", dict(title=TITLE_PREFIX + amount.lstrip("+"), counts=counts))]


SCENARIOS = [
    ("start_up", [
        ("main_window_placed",),
        ("shows", dict(title=TITLE, field="0", counts=ZERO)),
        ("button_readable",),
    ]),
    ("split_7389", [
        ("type", "7389"),
        ("shows", dict(field="7389", title=TITLE, counts=ZERO)),
        ("click_split",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("screenshot", "main", "main-7389.png"),
    ]),
    ("split_further_amounts", [
        *split("4999", (0, 4, 1, 2, 0, 1, 2, 0, 1, 2, 0)),
        *split("388", (0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1)),
        *split("0", ZERO),
        *split("+5", (0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0)),
        # An eleventh digit is not taken: the field holds at most ten characters.
        ("type", "10000000000"),
        ("shows", dict(field="1000000000")),
        ("click_split",),
        ("shows", dict(title=TITLE_PREFIX + "1000000000",
                       counts=(200000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))),
    ]),
    ("out_of_range_is_refused_in_a_modal_box", [
        *split("7389", C7389),
        ("type", "1000000001"),
        ("click_split",),
        ("message_box", REJECTION),
        ("main_window_blocked",),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="1000000001")),
        ("type", "-5"),
        ("click_split",),
        ("message_box", REJECTION),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        # Too large for 32 bits: refused as well, not read as 0.
        ("type", "9999999999"),
        ("click_split",),
        ("message_box", REJECTION),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="9999999999")),
    ]),
    ("enter_changes_nothing", [
        *split("7389", C7389),
        ("type", "100"),
        ("key", "Return"),
        ("input_settled",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="100")),
    ]),
    ("up_steps_the_field_and_splits_nothing", [
        ("type", "41"),
        ("key", "Up"),
        ("shows", dict(field="42")),
        ("input_settled",),
        ("shows", dict(title=TITLE, counts=ZERO, field="42")),
    ]),
    ("about_box", [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown", "centred"),
        ("screenshot", "about", "about.png"),
        ("click_about_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("key", "ctrl+a"),
        ("about_shown", "where_left"),
        ("drag_about", -250, -180),
        ("click_about_ok",),
        ("key", "ctrl+a"),
        ("about_shown", "where_left"),
        ("close_about_by_title_bar",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
    ]),
    ("ctrl_k_ends_the_program", [
        ("key", "ctrl+k"),
        ("exits", 0),
    ]),
    ("window_manager_close_ends_the_program", [
        *split("7389", C7389),
        ("close_main_by_window_manager",),
        ("exits", 0),
    ]),
    # On a high-density screen the window keeps its design at twice the size.
    ("split_at_scale_2", [
        *split("7389", C7389),
        ("screenshot", "main", "main-7389-scale2.png"),
    ], 2),
]


class Run:
    """One scenario against one program instance; each step_* is a verb of
    the table."""

    def __init__(self, desktop, program_path, shots, scale=1):
        self.desktop = desktop
        self.shots = shots
        self.scale = scale
        env = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
        self.program = harness.Program(
            desktop, [program_path],
            os.path.join(desktop.log_dir, "program.log"), env)
        self.main = self.program.window_titled(TITLE)
        self.box = None
        self.about = None
        self.about_place = None

    # --- where things are ------------------------------------------------

    def client_origin(self):
        """Screen position of the main window's client area (below the menu)."""
        x, y, w, h = self.main.geometry()
        width, height = (size * self.scale for size in CLIENT_SIZE)
        menu = h - height
        if w != width or menu < 0:
            raise StepFailed(f"main window is {w}×{h}; expected {width} wide "
                             f"and a client area {height} high below a menu bar")
        return x, y + menu

    def click(self, window_xy, point, designed=True):
        """Clicks at `point` from `window_xy`; a designed point is in the
        form's own pixels, which the screen's scale enlarges."""
        x, y = window_xy
        scale = self.scale if designed else 1
        self.desktop.run(["xdotool", "mousemove", str(x + point[0] * scale),
                          str(y + point[1] * scale), "click", "1"])

    def field(self):
        fields = self.program.find(FIELD_ROLES, FIELD)
        if len(fields) != 1:
            raise StepFailed(f"{len(fields)} amount fields named {FIELD!r}")
        return fields[0]

    def counts(self):
        """The eleven counts as a screen reader reads them: the label named
        '<description> <count>', whose text is the count."""
        labels = self.program.find("label")
        found = []
        for description in DESCRIPTIONS:
            hits = [label for label in labels if label.name.startswith(description + " ")]
            if len(hits) != 1:
                return f"{len(hits)} labels named {description!r} …"
            count = hits[0].name[len(description) + 1:]
            try:
                text = text_of(hits[0])
            except NotImplementedError:
                text = count
            if text != count:
                return f"label {hits[0].name!r} has the text {text!r}"
            found.append(count)
        return tuple(found)

    def snapshot(self):
        return {
            "title": self.main.title(),
            "field": text_of(self.field()),
            "counts": self.counts(),
        }

    # --- steps -------------------------------------------------------------

    def step_shows(self, expected):
        want = dict(expected)
        if "counts" in want:
            want["counts"] = tuple(str(c) for c in want["counts"])
        wait_for(f"the main window to show {want}", self.snapshot,
                 lambda seen: all(seen[key] == value for key, value in want.items()))

    def step_main_window_placed(self):
        x, y, _, _ = self.main.geometry()
        left, _, top, _ = self.main.frame_extents()
        self.client_origin()  # checks the size
        if (x - left, y - top) != MAIN_PLACE and (x, y) != MAIN_PLACE:
            raise StepFailed(f"main window frame at {(x - left, y - top)}, client at "
                             f"{(x, y)}; expected it at {MAIN_PLACE}")

    def step_button_readable(self):
        buttons = self.program.find("push button", BUTTON)
        if len(buttons) != 1:
            raise StepFailed(f"{len(buttons)} push buttons named {BUTTON!r}")
        import pyatspi
        box = buttons[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        ox, oy = self.client_origin()
        seen = (box.x - ox, box.y - oy, box.width, box.height)
        if seen != BUTTON_RECT:
            raise StepFailed(f"the button is at {seen} in the client area, "
                             f"expected {BUTTON_RECT}")

    def step_type(self, text):
        self.main.activate()
        self.desktop.run(["xdotool", "key", "--delay", "20", "End"] + ["BackSpace"] * 12)
        wait_for("the amount field to be empty", lambda: text_of(self.field()),
                 lambda seen: seen == "")
        self.desktop.run(["xdotool", "type", "--delay", "40", "--", text])

    def step_key(self, key):
        self.main.activate()
        self.desktop.run(["xdotool", "key", key])

    def step_input_settled(self):
        """Waits until the program has handled all input sent so far: one
        step up and one back, each seen in the field, come after it."""
        before = text_of(self.field())
        up = str(int(before) + 1)
        self.step_key("Up")
        wait_for(f"Up to make the field {up}", lambda: text_of(self.field()),
                 lambda seen: seen == up)
        self.step_key("Down")
        wait_for(f"Down to make the field {before}", lambda: text_of(self.field()),
                 lambda seen: seen == before)

    def step_click_split(self):
        self.click(self.client_origin(), centre(BUTTON_RECT))

    def step_message_box(self, text):
        title = self.main.title()
        if title == TITLE:
            raise StepFailed("the main window has the application title; "
                             "split an amount first to tell the two windows apart")
        self.box = self.program.window_titled(TITLE)
        if "_NET_WM_STATE_MODAL" not in self.box.states():
            raise StepFailed(f"the message box is not modal: {self.box.states()}")
        wait_for(f"a label {text!r} in the message box",
                 lambda: [n.name for n in self.program.find("label", window=TITLE)],
                 lambda names: text in names)
        oks = self.program.find("push button", window=TITLE)
        if [b.name for b in oks] != ["OK"]:
            raise StepFailed(f"the message box has the buttons {[b.name for b in oks]}")

    def step_main_window_blocked(self):
        """While the box is open, the user clicks into the field, deletes a
        character, types one and clicks the button; none of it may arrive."""
        origin = self.client_origin()
        self.click(origin, centre(FIELD_RECT, dx=-40))
        self.desktop.run(["xdotool", "key", "--delay", "20", "End", "BackSpace", "7"])
        self.click(origin, centre(BUTTON_RECT))
        # What follows (pressing OK in the box) is handled after this input,
        # so the closing box is the barrier after which the field is checked.

    def step_press_ok(self):
        import pyatspi
        oks = self.program.find("push button", "OK", window=TITLE)
        if len(oks) != 1:
            raise StepFailed(f"{len(oks)} OK buttons in the message box")
        box = oks[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        bx, by, bw, bh = self.box.geometry()
        if not (bx <= box.x and box.x + box.width <= bx + bw
                and by <= box.y and box.y + box.height <= by + bh):
            raise StepFailed(f"OK at {box.x},{box.y} is not inside the box at {bx},{by} {bw}×{bh}")
        self.click((box.x, box.y), (box.width // 2, box.height // 2), designed=False)
        wait_for("the message box to close and no other to open",
                 lambda: [w.title() for w in self.program.windows()],
                 lambda titles: titles == [self.main.title()])

    def step_about_shown(self, where):
        about = self.program.window_titled(ABOUT)
        x, y, w, h = about.geometry()
        if (w, h) != ABOUT_SIZE:
            raise StepFailed(f"the about box is {w}×{h}, expected {ABOUT_SIZE}")
        if "_NET_WM_STATE_MODAL" not in about.states():
            raise StepFailed(f"the about box is not modal: {about.states()}")
        if not self.program.find("push button", ABOUT_OK, window=ABOUT):
            raise StepFailed(f"no push button {ABOUT_OK!r} in the about box:\n"
                             + self.program.describe_tree())
        if where == "centred":
            left, right, top, bottom = about.frame_extents()
            frame = (x - left, y - top, w + left + right, h + top + bottom)
            off = (frame[0] + frame[2] / 2 - harness.SCREEN[0] / 2,
                   frame[1] + frame[3] / 2 - harness.SCREEN[1] / 2)
            if abs(off[0]) > 3 or abs(off[1]) > 3:  # halves of odd sizes
                raise StepFailed(f"the about box is not centred: its frame {frame} on a "
                                 f"{harness.SCREEN} screen is off centre by {off}")
        elif (x, y) != self.about_place:
            raise StepFailed(f"the about box reopened at {x},{y}; it was left at "
                             f"{self.about_place}")
        self.about = about
        self.about_place = (x, y)

    def step_screenshot(self, which, name):
        window = self.main if which == "main" else self.about
        path = os.path.join(self.shots, name)
        # With the frame, so that the title shows too.
        size = self.desktop.screenshot(window.id, path, frame=True)
        _, _, w, h = window.geometry()
        left, right, top, bottom = window.frame_extents()
        framed = (w + left + right, h + top + bottom)
        if size != framed:
            raise StepFailed(f"screenshot {path} is {size}, the framed window {framed}")

    def step_click_about_ok(self):
        x, y, _, _ = self.about.geometry()
        self.click((x, y), centre(ABOUT_OK_RECT))
        self.program.no_window_titled(ABOUT)

    def step_drag_about(self, dx, dy):
        """Drags the about box by its title bar, as a user moves it."""
        x, y, w, _ = self.about.geometry()
        _, _, top, _ = self.about.frame_extents()
        grab = (x + w // 3, y - top // 2)
        path = [(grab[0] + dx * i // 8, grab[1] + dy * i // 8) for i in range(1, 9)]
        argv = ["xdotool", "mousemove", str(grab[0]), str(grab[1]), "mousedown", "1"]
        for px, py in path:
            argv += ["sleep", "0.05", "mousemove", str(px), str(py)]
        argv += ["sleep", "0.1", "mouseup", "1"]
        self.desktop.run(argv)
        moved = (self.about_place[0] + dx, self.about_place[1] + dy)
        wait_for(f"the about box to move to {moved}",
                 lambda: self.about.geometry()[:2], lambda seen: seen == moved)
        self.about_place = moved

    def step_close_about_by_title_bar(self):
        self.about.close_politely()
        self.program.no_window_titled(ABOUT)

    def step_close_main_by_window_manager(self):
        self.main.close_politely()

    def step_exits(self, code):
        seen = self.program.wait_exit()
        if seen != code:
            raise StepFailed(f"the program ended with exit code {seen}, expected {code}")


class EndToEnd(unittest.TestCase):
    desktop = None
    program_path = None
    shots = None

    def run_scenario(self, name, steps, scale):
        run = None
        try:
            run = Run(self.desktop, self.program_path, self.shots, scale)
            for number, (verb, *args) in enumerate(steps, 1):
                try:
                    getattr(run, "step_" + verb)(*args)
                except Exception as error:
                    raise StepFailed(f"step {number} {verb}{tuple(args)}: {error}") from error
        except StepFailed as failure:
            self.fail(f"{name}: {failure}\n{self.what_was_seen(name, run)}")
        finally:
            if run is not None:
                run.program.stop()

    def what_was_seen(self, name, run):
        lines = []
        try:
            lines.append("screenshot: " + os.path.join(self.shots, f"failed-{name}.png"))
            self.desktop.screenshot("root", os.path.join(self.shots, f"failed-{name}.png"))
        except Exception as error:
            lines.append(f"(no screenshot: {error})")
        if run is not None:
            try:
                lines.append(f"windows: {run.program.windows()}")
                if run.program.proc.poll() is None:
                    lines.append("accessibility tree:\n" + run.program.describe_tree())
                else:
                    lines.append(f"the program ended with {run.program.proc.returncode}")
            except Exception as error:
                lines.append(f"(could not read the windows: {error})")
            lines.append("program's stderr:\n" + run.program.stderr_tail())
        return "\n".join(lines)


def _add_scenarios():
    for name, steps, *scale in SCENARIOS:
        def test(self, name=name, steps=steps, scale=scale[0] if scale else 1):
            self.run_scenario(name, steps, scale)
        test.__name__ = "test_" + name
        setattr(EndToEnd, test.__name__, test)


_add_scenarios()


def setUpModule():
    EndToEnd.desktop = harness.Desktop(os.path.join(EndToEnd.shots, "logs"))
    try:
        EndToEnd.desktop.start()
    except BaseException:
        EndToEnd.desktop.stop()
        raise


def tearDownModule():
    EndToEnd.desktop.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--screenshots", required=True, help="where PNGs and logs go")
    args, rest = parser.parse_known_args()
    if not os.access(args.program, os.X_OK):
        parser.error(f"not an executable: {args.program}")
    os.makedirs(args.screenshots, exist_ok=True)
    EndToEnd.program_path = os.path.abspath(args.program)
    EndToEnd.shots = os.path.abspath(args.screenshots)
    # The accessibility bindings warn about their own deprecated calls; our
    # own leaks should still show.
    warnings.simplefilter("default")
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    unittest.main(module=sys.modules[__name__], argv=[sys.argv[0]] + rest,
                  verbosity=2, warnings=False)


if __name__ == "__main__":
    main()
