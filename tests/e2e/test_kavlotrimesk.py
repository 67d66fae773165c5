#!/usr/bin/python3
"""End-to-end tests: the built program in its own process on a private X
desktop, used only through X input and read through window titles and the
accessibility tree, as a user and a screen reader see it.

    test_kavlotrimesk.py --program build/src/kavlotrimesk --screenshots DIR [unittest options]

Each scenario is a row of the table SCENARIOS: a name and a list of steps,
run against a freshly started program.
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
    ABOUT, ABOUT_OK, ABOUT_SIZE, ABOUT_OK_RECT, APP_ID, BOX_OK, BUTTON, BUTTON_RECT, C42, C388,
    C7389, CLIENT_SIZE, DESCRIPTIONS, FIELD, FIELD_RECT, FIELD_ROLES, FOCUS_SPOT, LABEL,
    MAIN_PLACE, PUSH_BUTTON, REJECTION, TITLE, TITLE_PREFIX, ZERO, centre)


def describe_long(text):
    """A long text of digits told short: its length, leading zeros and end."""
    rest = text.lstrip("0")
    return f"{len(text)} characters, {len(text) - len(rest)} zeros, then {rest[:12]!r}"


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
        *split("388", C388),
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
    # A middle click pastes the X selection where it clicks, whole, and as a
    # step that leaves nothing to undo: the undo history of a long paste
    # would keep a copy of every character. BackSpace after Ctrl+Z shows
    # that the undo key has been handled.
    ("middle_click_pastes_a_long_selection", [
        # Longer than a line edit holds by default (32 767 characters).
        ("primary_selection", 40000, "42"),
        ("middle_click_field",),
        ("field_holds", 40001, "42"),
        ("click_split",),
        ("shows", dict(title=TITLE_PREFIX + "42", counts=C42)),
        ("key", "ctrl+z"),
        ("key", "BackSpace"),
        ("field_holds", 40001, "4"),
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


# The same program on a Wayland compositor (weston, with Qt's own title
# bars). Where the windows appear is the compositor's choice there, so no
# step checks a place; what it checks is that the program runs natively,
# survives every title-bar button and writes no warnings.
WAYLAND_SCENARIOS = [
    ("start_up", [
        ("native_wayland",),
        ("shows", dict(title=TITLE, field="0", counts=ZERO)),
        ("main_window_sized",),
        ("stderr_clean",),
    ]),
    ("split_7389", [
        *split("7389", C7389),
        ("screenshot", "main", "wayland-main-7389.png"),
        ("stderr_clean",),
    ]),
    ("out_of_range_is_refused_in_a_modal_box", [
        *split("7389", C7389),
        ("type", "-5"),
        ("click_split",),
        ("message_box", REJECTION),
        ("dialog_stays_above_main", "box"),
        ("screenshot", "box", "wayland-message-box.png"),
        ("try_maximise", "box"),
        ("try_minimise", "box"),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        ("stderr_clean",),
    ]),
    ("about_box", [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown",),
        ("app_id",),
        ("dialog_stays_above_main", "about"),
        ("screenshot", "about", "wayland-about.png"),
        ("try_maximise", "about"),
        ("try_minimise", "about"),
        ("click_about_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("key", "ctrl+a"),
        ("about_shown",),
        ("close_by_title_bar", "about"),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("stderr_clean",),
    ]),
    ("main_window_stays_unmaximised", [
        ("try_maximise", "main"),
        ("main_window_sized",),
        *split("388", C388),
        ("stderr_clean",),
    ]),
    ("ctrl_k_ends_the_program", [
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ]),
    ("close_button_ends_the_program", [
        *split("7389", C7389),
        ("close_by_title_bar", "main"),
        ("exits", 0),
        ("stderr_clean",),
    ]),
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
        labels = self.program.find(LABEL)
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
        buttons = self.program.find(PUSH_BUTTON, BUTTON)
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

    def step_primary_selection(self, zeros, tail):
        """Another program (xclip) takes the X selection, holding so many
        zeros and then tail."""
        text = "0" * zeros + tail
        path = os.path.join(self.desktop.home, "selection.txt")
        with open(path, "w") as selection:
            selection.write(text)
        self.desktop.procs.append(harness.spawn(
            ["xclip", "-quiet", "-selection", "primary", "-in", path],
            os.path.join(self.desktop.log_dir, "xclip.log"), env=self.desktop.env))
        wait_for("xclip to hold the selection",
                 lambda: describe_long(self.desktop.run(
                     ["xclip", "-selection", "primary", "-out"], check=False)),
                 lambda seen: seen == describe_long(text))

    def step_field_holds(self, zeros, tail):
        want = describe_long("0" * zeros + tail)
        wait_for(f"the field to hold {want}", lambda: describe_long(text_of(self.field())),
                 lambda seen: seen == want)

    def step_middle_click_field(self):
        """A middle click right of the field's text: the caret goes to the
        end, where the selection is pasted."""
        x, y = self.client_origin()
        px, py = centre(FIELD_RECT, dx=-40)
        self.desktop.run(["xdotool", "mousemove", str(x + px * self.scale),
                          str(y + py * self.scale), "click", "2"])

    def step_message_box(self, text):
        title = self.main.title()
        if title == TITLE:
            raise StepFailed("the main window has the application title; "
                             "split an amount first to tell the two windows apart")
        self.box = self.program.window_titled(TITLE)
        wait_for("the message box to be modal", self.box.states,
                 lambda states: "_NET_WM_STATE_MODAL" in states)
        self.check_box_contents(text)

    def check_box_contents(self, text):
        """The box holds the text and one button, OK (read through AT-SPI)."""
        wait_for(f"a label {text!r} in the message box",
                 lambda: [n.name for n in self.program.find(LABEL, window=TITLE)],
                 lambda names: text in names)
        oks = self.program.find(PUSH_BUTTON, window=TITLE)
        if [b.name for b in oks] != [BOX_OK]:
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
        oks = self.program.find(PUSH_BUTTON, BOX_OK, window=TITLE)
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
        wait_for("the about box to be modal", about.states,
                 lambda states: "_NET_WM_STATE_MODAL" in states)
        if not self.program.find(PUSH_BUTTON, ABOUT_OK, window=ABOUT):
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


class WaylandRun(Run):
    """One scenario on the Wayland desktop. The windows are weston's views;
    input goes through weston's X11 back end."""

    # An empty spot of the main window's client area, left of the button's
    # panel: a click there gives the window the keyboard and nothing else.
    FOCUS_SPOT = (10, 230)

    def __init__(self, desktop, program_path, shots, scale=1):
        self.desktop = desktop
        self.shots = shots
        self.scale = 1
        self.program = harness.WaylandProgram(
            desktop, [program_path], os.path.join(desktop.log_dir, "program.log"))
        self.main_surface = self.program.window_titled(TITLE).surface
        self.box = None
        self.about = None

    @property
    def main(self):
        views = [v for v in self.program.windows() if v.surface == self.main_surface]
        if not views:
            raise StepFailed(f"the main window is gone; views: {self.program.windows()}")
        return views[0]

    def view(self, which):
        if which == "main":
            return self.main
        title = ABOUT if which == "about" else TITLE
        views = [v for v in self.program.windows()
                 if v.title == title and v.surface != self.main_surface]
        if len(views) != 1:
            raise StepFailed(f"{len(views)} views for the {which}: {self.program.windows()}")
        return views[0]

    def client_origin(self):
        main = self.main
        width, height = main.client_size()
        menu = height - CLIENT_SIZE[1]
        if width != CLIENT_SIZE[0] or menu <= 0:
            raise StepFailed(f"main window {main!r} has a client area {width}×{height}; "
                             f"expected {CLIENT_SIZE[0]} wide and {CLIENT_SIZE[1]} high "
                             "below a menu bar")
        x, y = main.client_origin()
        return x, y + menu

    def click(self, window_xy, point, designed=True):
        x, y = window_xy
        self.desktop.xdotool("mousemove", x + point[0], y + point[1], "click", 1)

    def snapshot(self):
        return {"title": self.main.title, "field": text_of(self.field()),
                "counts": self.counts()}

    # --- steps -------------------------------------------------------------

    def step_native_wayland(self):
        """The window is weston's own client (an xdg_toplevel with the
        program's PID), drawn by Qt's Wayland plugin, with no X display."""
        with open(f"/proc/{self.program.proc.pid}/maps") as maps:
            plugins = set(re.findall(r"platforms/(libq[\w-]+)\.so", maps.read()))
        if not any(p.startswith("libqwayland") for p in plugins) or "libqxcb" in plugins:
            raise StepFailed(f"the program loaded the platform plugins {plugins}")

    def step_main_window_sized(self):
        self.client_origin()  # checks the size

    def step_stderr_clean(self):
        if self.program.proc.poll() is None:
            self.step_input_settled()  # whatever the program says is said by now
        said = self.program.stderr()
        if said.strip():
            raise StepFailed(f"the program wrote to its standard error:\n{said}")

    def focus_main(self):
        self.click(self.client_origin(), self.FOCUS_SPOT)

    def step_type(self, text):
        self.click(self.client_origin(), centre(FIELD_RECT))
        self.desktop.xdotool("key", "--delay", 20, "End", *["BackSpace"] * 12)
        wait_for("the amount field to be empty", lambda: text_of(self.field()),
                 lambda seen: seen == "")
        self.desktop.xdotool("type", "--delay", 40, "--", text)

    def step_key(self, key):
        self.focus_main()
        self.desktop.xdotool("key", key)

    def step_message_box(self, text):
        self.box = wait_for("the message box", lambda: self.view("box"), lambda v: True)
        self.check_box_contents(text)

    def step_press_ok(self):
        """Clicks OK where the box's own layout put it (read relative to the
        box through AT-SPI)."""
        import pyatspi
        oks = self.program.find(PUSH_BUTTON, BOX_OK, window=TITLE)
        if len(oks) != 1:
            raise StepFailed(f"{len(oks)} OK buttons in the message box")
        box = oks[0].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        view = self.view("box")
        width, height = view.client_size()
        if not (0 <= box.x and box.x + box.width <= width
                and 0 <= box.y and box.y + box.height <= height):
            raise StepFailed(f"OK at {box.x},{box.y} {box.width}×{box.height} is not inside "
                             f"the box's {width}×{height}")
        self.click(view.client_origin(), (box.x + box.width // 2, box.y + box.height // 2))
        wait_for("the message box to close and no other to open",
                 lambda: [v for v in self.program.windows() if v.surface != self.main_surface],
                 lambda others: others == [])

    def step_about_shown(self):
        about = self.program.window_titled(ABOUT)
        if about.client_size() != ABOUT_SIZE:
            raise StepFailed(f"the about box {about!r} has a client area "
                             f"{about.client_size()}, expected {ABOUT_SIZE}")
        if not self.program.find(PUSH_BUTTON, ABOUT_OK, window=ABOUT):
            raise StepFailed(f"no push button {ABOUT_OK!r} in the about box:\n"
                             + self.program.describe_tree())
        self.about = about

    def step_click_about_ok(self):
        self.click(self.view("about").client_origin(), centre(ABOUT_OK_RECT))
        self.program.no_window_titled(ABOUT)

    def step_close_by_title_bar(self, which):
        view = self.view(which)
        self.desktop.xdotool("mousemove", *view.title_button("close"), "click", 1)
        if which != "main":
            self.program.no_window_titled(ABOUT if which == "about" else TITLE)

    def step_try_maximise(self, which):
        """Clicks the title bar's maximise button and double-clicks the
        title; the window must keep its size, and the program must live on
        while the pointer then moves over it (each hover repaints it)."""
        before = self.view(which)
        size = (before.width, before.height)
        self.desktop.xdotool("mousemove", *before.title_button("maximise"), "click", 1)
        self.desktop.xdotool("mousemove", before.x + 40, before.y + 15,
                             "click", "--repeat", 2, "--delay", 80, 1)

        def settled():
            view = self.view(which)
            return (view.width, view.height)
        wait_for(f"the {which} to be {size[0]}×{size[1]} again", settled,
                 lambda seen: seen == size)
        view = self.view(which)
        x, y = view.client_origin()
        width, height = view.client_size()
        for step in range(1, 9):
            self.desktop.xdotool("mousemove", x + width * step // 9, y + height * step // 9,
                                 "sleep", 0.05)
        time.sleep(0.5)
        if self.program.proc.poll() is not None:
            raise StepFailed(f"the program ended with {self.program.proc.returncode}")
        if settled() != size:
            raise StepFailed(f"the {which} is {settled()} after the maximise; it was {size}")

    def step_try_minimise(self, which):
        """Clicks the title bar's minimise button on a dialog, which has none
        by design: a minimised modal dialog could not be brought back, so
        the program shows it again, as a new window of the same size."""
        before = self.view(which)
        self.desktop.xdotool("mousemove", *before.title_button("minimise"), "click", 1)
        wait_for(f"the {which} to be shown again in a new window",
                 lambda: [v for v in self.program.windows()
                          if v.title == before.title and v.surface not in
                          (before.surface, self.main_surface)],
                 lambda views: len(views) == 1
                 and (views[0].width, views[0].height) == (before.width, before.height))

    def step_app_id(self):
        """Every window carries the desktop entry's id as its app id, so that
        a desktop can match it to its entry (name and icon)."""
        ids = {view.title: view.app_id for view in self.program.windows()}
        if set(ids.values()) != {APP_ID}:
            raise StepFailed(f"the windows have the app ids {ids}; expected {APP_ID!r}")

    def step_dialog_stays_above_main(self, which):
        """A click on the main window raises it, and with it its dialog: the
        dialog, a child of the main window, stays above it."""
        self.focus_main()

        def order():
            surfaces = [v.surface for v in self.program.windows()]
            return surfaces.index(self.view(which).surface) < surfaces.index(self.main_surface)
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            if not order():
                raise StepFailed(f"the main window came above the {which}: "
                                 f"{self.program.windows()}")
            time.sleep(0.1)

    def step_screenshot(self, which, name):
        view = self.view(which)
        # The pointer to the corner of the desktop furthest from the window,
        # so that neither the cursor nor a hover shows in the picture.
        far_x = 2 if view.x + view.width // 2 > harness.WAYLAND_SCREEN[0] // 2 else \
            harness.WAYLAND_SCREEN[0] - 2
        far_y = 2 if view.y + view.height // 2 > harness.WAYLAND_SCREEN[1] // 2 else \
            harness.WAYLAND_SCREEN[1] - 2
        self.desktop.xdotool("mousemove", far_x, far_y, "sleep", 0.3)
        path = os.path.join(self.shots, name)
        size = self.desktop.screenshot(view, path)
        if size != (view.width, view.height):
            raise StepFailed(f"screenshot {path} is {size}, the view {view!r}")


class EndToEnd(unittest.TestCase):
    desktop_class = harness.Desktop
    run_class = Run
    desktop = None
    program_path = None
    shots = None

    def run_scenario(self, name, steps, scale):
        run = None
        try:
            run = self.run_class(self.desktop, self.program_path, self.shots, scale)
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


def _add_scenarios(table):
    for name, steps, *scale in table:
        def test(self, name=name, steps=steps, scale=scale[0] if scale else 1):
            self.run_scenario(name, steps, scale)
        test.__name__ = "test_" + name
        setattr(EndToEnd, test.__name__, test)



def setUpModule():
    EndToEnd.desktop = EndToEnd.desktop_class(os.path.join(EndToEnd.shots, "logs"))
    try:
        EndToEnd.desktop.start()
    except BaseException:
        EndToEnd.desktop.stop()
        raise


def tearDownModule():
    EndToEnd.desktop.stop()


def main():
    args, rest = harness.script_arguments(
        __doc__.split("\n\n")[0],
        lambda parser: parser.add_argument(
            "--wayland", action="store_true",
            help="run the Wayland table on weston instead of X11 and openbox"))
    EndToEnd.program_path = args.program
    EndToEnd.shots = args.screenshots
    if args.wayland:
        EndToEnd.desktop_class, EndToEnd.run_class = harness.WaylandDesktop, WaylandRun
    _add_scenarios(WAYLAND_SCENARIOS if args.wayland else SCENARIOS)
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
