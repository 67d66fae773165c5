#!/usr/bin/python3
"""End-to-end tests: the built program in its own process on a private
desktop (an X11 window manager or a Wayland compositor), used only through
X input and read through its windows and the accessibility tree, as a user
and a screen reader see it.

    test_kavlotrimesk.py --program build/src/kavlotrimesk --screenshots DIR
                         [--desktop NAME, of harness.py --list-desktops]
                         [--screen-reader] [unittest options]

Each scenario is a row of the table SCENARIOS: a name, a list of steps run
against a freshly started program, and the desktops it runs on.
"""

import contextlib
import functools
import os
import re
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import StepFailed, extents, has_state, holds_for, text_of, wait_for  # noqa: E402
from texts import (  # noqa: E402
    ABOUT, ABOUT_OK, ABOUT_OK_RECT, ABOUT_SIZE, APP_ID, BOX_OK, BUTTON, BUTTON_RECT, C42, C388,
    C7389, CLIENT_SIZE, DESCRIPTIONS, FIELD, FIELD_RECT, FIELD_ROLES, FIELD_TYPED_AT_MOST,
    FOCUS_SPOT, LABEL, MAIN_PLACE, MENU_BAR, PUSH_BUTTON, REJECTION, TITLE, TITLE_PREFIX, ZERO,
    centre)


def desktops(which):
    """The names of the desktops the scenarios run on that which(class) picks."""
    return {name for name, desktop in harness.DESKTOPS.items()
            if desktop.test_script == os.path.basename(__file__) and which(desktop)}


def family(name):
    return desktops(lambda desktop: desktop.family == name)


EVERYWHERE = None
REFERENCE = {harness.REFERENCE}  # every scenario runs there
X11 = family("x11")  # windowed X11 window managers
WAYLAND = family("wayland")  # windowed Wayland compositors
KIOSK = family("kiosk")  # the main window fills the output; no minimise or maximise
# The main window fills its tile, whatever its size limits; dialogs float.
# No minimise (a scratchpad hides a window) and no maximise (fullscreen).
TILING = family("tiling")
WINDOWED = X11 | WAYLAND
X11_ALL = desktops(lambda desktop: not desktop.wayland)  # every X11 window manager
NATIVE_WAYLAND = desktops(lambda desktop: desktop.wayland)
# How long a window must keep its size after a maximise request: the
# window manager's answer and the program's come within a few event loop
# turns, which a loaded machine may stretch.
SETTLE = 2.0
# A first start may wait for the accessibility bus, started on demand.
STARTUP = 60.0
# Qt 6.8's text-input client complains when mutter 48 says the keyboard left
# a surface that is gone already (a dialog just closed): the toolkit's words,
# not the program's.
TOOLKIT_NOISE = re.compile(r"qt\.qpa\.wayland\.textinput: .* Got leave event for surface 0x0 .*\n")
TITLES = {"about": ABOUT, "box": TITLE}
OK_BUTTONS = {"about": ABOUT_OK, "box": BOX_OK}
# A dialog opened anew (the field still holds the refused amount), and used:
# it closes by its button, and the about box opens again.
REOPEN = {"about": [("key", "ctrl+a")], "box": [("click_split",), ("message_box", REJECTION)]}
USE = {"about": [("click_about_ok",), ("key", "ctrl+a"), ("about_shown", None),
                 ("click_about_ok",)], "box": [("press_ok",)]}


def describe_long(text):
    """A long text of digits told short: its length, leading zeros and end."""
    rest = text.lstrip("0")
    return f"{len(text)} characters, {len(text) - len(rest)} zeros, then {rest[:12]!r}"


def split(amount, counts):
    """Steps: type an amount, click the button, see its title and counts."""
    return [("type", amount), ("click_split",),
            ("shows", dict(title=TITLE_PREFIX + amount.lstrip("+"), counts=counts))]


def refuse(amount):
    """Steps: an amount out of range opens the rejection box."""
    return [("type", amount), ("click_split",), ("message_box", REJECTION)]


def each_dialog_comes_back(kind, times=1):
    """Steps: the about box, then the message box, hidden by one kind of
    route (times over) comes back at a click on the main window and works;
    the program then ends as asked."""
    return [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("hide_then_back", "about", kind, times),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        *refuse("-5"),
        ("hide_then_back", "box", kind, times),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ]


SCENARIOS = [
    ("start_up", [
        ("main_window_sized",),
        ("shows", dict(title=TITLE, field="0", counts=ZERO)),
        ("button_readable",),
        ("stderr_clean",),
    ], EVERYWHERE),
    # A tiling window manager decides where the main window goes and its
    # size: neither the designed place nor the designed size is left there.
    ("main_window_placed", [("main_window_placed",)], REFERENCE),
    ("native_wayland", [("native_wayland",)], NATIVE_WAYLAND),
    # A kiosk keeps the main window maximised over its output: the window
    # takes that size, with the whole form in it, and works there.
    ("main_window_fills_the_output", [
        ("fills_the_output",),
        ("form_inside_window",),
        ("button_readable",),
        *split("7389", C7389),
        ("screenshot", "main", "main-7389-kiosk.png"),
    ], KIOSK),
    # Alone on its workspace, the main window gets the whole screen as its
    # tile, and the form works in it.
    ("main_window_fills_its_tile", [
        ("fills_its_tile",),
        ("form_inside_window",),
        ("button_readable",),
        *split("7389", C7389),
        ("screenshot", "main", "main-7389-tiled.png"),
    ], TILING),
    # A tile narrower than the form: the button is reached by scrolling the
    # form, as a user does with the mouse wheel, and works.
    ("split_in_a_small_tile", [
        ("small_tile", 3),
        ("type", "7389"),
        ("click_split_reached",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("screenshot", "main", "main-7389-small-tile.png"),
        ("stderr_clean",),
    ], TILING),
    ("split_7389", [
        ("type", "7389"),
        ("shows", dict(field="7389", title=TITLE, counts=ZERO)),
        ("click_split",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("screenshot", "main", "main-7389.png"),
        ("stderr_clean",),
    ], EVERYWHERE),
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
    ], REFERENCE),
    ("out_of_range_is_refused_in_a_modal_box", [
        *split("7389", C7389),
        *refuse("1000000001"),
        ("main_window_blocked",),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="1000000001")),
        *refuse("-5"),
        ("screenshot", "box", "message-box.png"),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        # Too large for 32 bits: refused as well, not read as 0.
        *refuse("9999999999"),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="9999999999")),
        *split("388", C388),
        ("stderr_clean",),
    ], EVERYWHERE),
    # A screen reader's press on the button goes through the accessibility
    # interface, past the mouse and keyboard that the modal box holds.
    ("accessible_press_opens_no_second_box", [
        *split("7389", C7389),
        *refuse("-5"),
        ("accessible_press_opens_no_box",),
        ("press_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        ("type", "388"),
        ("accessible_press_splits",),
        ("shows", dict(title=TITLE_PREFIX + "388", counts=C388, field="388")),
    ], REFERENCE | {"weston"}),
    ("dialogs_report_themselves_modal", [
        *split("7389", C7389),
        *refuse("-5"),
        ("dialog_modal", "box"),
        ("press_ok",),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("dialog_modal", "about"),
        ("click_about_ok",),
    ], REFERENCE | {"weston"}),
    # Dictation tools, on-screen keyboards and test tools write the field
    # through its editable text on the accessibility bus, as a paste would.
    ("field_written_through_the_accessibility_bus", [
        ("type", "41"),
        ("write_field", "7389"),
        ("shows", dict(title=TITLE, counts=ZERO, field="7389")),
        ("click_split",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
    ], REFERENCE),
    ("enter_changes_nothing", [
        *split("7389", C7389),
        ("type", "100"),
        ("key", "Return"),
        ("input_settled",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="100")),
    ], REFERENCE),
    ("up_steps_the_field_and_splits_nothing", [
        ("type", "41"),
        ("key", "Up"),
        ("shows", dict(field="42")),
        ("input_settled",),
        ("shows", dict(title=TITLE, counts=ZERO, field="42")),
    ], REFERENCE),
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
    ], REFERENCE),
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
        ("close", "about"),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
    ], REFERENCE),
    ("about_box_opens_and_closes", [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("screenshot", "about", "about.png"),
        ("click_about_ok",),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("close", "about"),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("stderr_clean",),
    ], WINDOWED - REFERENCE | TILING),
    # No window has a maximise in its design: none changes size by any
    # maximise route of the desktop. A tiling desktop has no maximise, and
    # its fullscreen is the user's own choice for any window.
    ("no_maximise_route_changes_a_size", [
        *split("7389", C7389),
        ("maximise_keeps_size", "main"),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("maximise_keeps_size", "about"),
        ("click_about_ok",),
        *refuse("-5"),
        ("maximise_keeps_size", "box"),
        ("press_ok",),
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ], WINDOWED),
    # A modal dialog that the user hides by any route of the desktop comes
    # back in front when the main window is clicked, and works: nothing of
    # it leaves a program that takes no input.
    ("minimised_about_box_comes_back", [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("minimise_then_back", "about"),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ], WINDOWED | TILING),
    ("minimised_message_box_comes_back", [
        *split("7389", C7389),
        *refuse("-5"),
        ("minimise_then_back", "box"),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="-5")),
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ], WINDOWED | TILING),
    # A script or a pager may unmap a dialog behind the window manager's
    # back; the window manager then forgets it.
    ("unmapped_dialog_comes_back", each_dialog_comes_back("unmap"), X11_ALL),
    # sway's scratchpad is tried twice in a row: the second hide may meet a
    # dialog the program is bringing back.
    ("scratchpad_dialog_comes_back", each_dialog_comes_back("scratchpad"), {"i3"}),
    ("scratchpad_dialog_comes_back", each_dialog_comes_back("scratchpad", 2), {"sway"}),
    # The main window cannot be closed while its modal dialog is open: the
    # desktop's close is refused, and the dialog stays and works.
    ("closing_blocked_main_window_is_refused", [
        *split("7389", C7389),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("close_refused", "main"),
        ("click_about_ok",),
        ("key", "ctrl+a"),
        ("about_shown", None),
        ("click_about_ok",),
        ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389, field="7389")),
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ], WINDOWED | TILING),
    ("ctrl_k_ends_the_program", [
        ("key", "ctrl+k"),
        ("exits", 0),
        ("stderr_clean",),
    ], EVERYWHERE),
    ("close_ends_the_program", [
        *split("7389", C7389),
        ("close", "main"),
        ("exits", 0),
        ("stderr_clean",),
    ], EVERYWHERE),
    # On a high-density screen the window keeps its design at twice the size.
    ("split_at_scale_2", [
        *split("7389", C7389),
        ("screenshot", "main", "main-7389-scale2.png"),
    ], REFERENCE, 2),
]


class Run:
    """One scenario against one program instance; each step_* is a verb of
    the table."""

    def __init__(self, desktop, program_path, shots, scale=1):
        self.desktop, self.shots, self.scale = desktop, shots, scale
        env = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
        self.program = harness.Program(
            desktop, [program_path], os.path.join(desktop.log_dir, "program.log"), env)
        self.about_place = None
        self.others = []  # other programs a scenario started beside it

    def stop(self):
        self.program.stop()
        for proc in self.others:
            harness.end_process(proc)

    @functools.cached_property
    def main_key(self):  # waited for in the first step: a failed start ends the program
        return self.program.window_titled(TITLE, timeout=STARTUP).key

    def window(self, which):
        """The main window now, or the about or message box, waited for."""
        if which == "main":
            return self.program.window(self.main_key)
        return self.program.window_titled(TITLES[which], besides={self.main_key})

    def dialogs(self):
        return [w for w in self.program.windows() if w.key != self.main_key]

    def client_origin(self):
        """Screen position of the main window's client area (below the menu)."""
        # A kiosk or a tiling window manager resizes the window after it
        # first shows; on a busy machine a step may come before that.
        family = self.desktop.family
        if family == "kiosk":
            want = self.output_client()[2:]
            main = wait_for("the main window to fill the output", lambda: self.window("main"),
                            lambda seen: tuple(seen.client[2:]) == want)
        elif family == "tiling":
            main = wait_for("the main window's client area to fill its tile",
                            lambda: self.window("main"),
                            lambda seen: seen.client == seen.props["tile"])
        else:
            main = self.window("main")
        x, y, w, h = main.client
        # The form at the top left of a window of the size it is given.
        if family in ("kiosk", "tiling") or self.desktop.small:
            return x, y + self.menu_bar_height(main)
        width, height = (size * self.scale for size in CLIENT_SIZE)
        if w != width or h <= height:
            raise StepFailed(f"main window is {w}×{h}; expected {width} wide "
                             f"and a client area {height} high below a menu bar")
        return x, y + h - height

    def menu_bar_height(self, main):
        """Where the menu bar ends, from the top of the main window's client
        area."""
        return sum(extents(self.program.find_one(MENU_BAR, None), main)[1::2])

    def click(self, origin, point, scale=None, button=1):
        """Clicks at `point` (in the form's own pixels, scaled) from `origin`."""
        scale = scale or self.scale
        self.desktop.click(origin[0] + point[0] * scale, origin[1] + point[1] * scale, button)

    def top_level_has(self, state, title):
        """Waits until the top-level accessible of this title has the state."""
        wait_for(f"the window {title!r} to be {state}",
                 lambda: [has_state(top, state) for top in self.program.top_levels()
                          if top.name == title], lambda seen: seen == [True])

    def field_text(self):
        return text_of(self.program.find_one(FIELD_ROLES, FIELD))

    def count_labels(self):
        return harness.count_labels(self.program, DESCRIPTIONS)

    def counts(self):
        return harness.read_counts(self.program, DESCRIPTIONS)

    def step_shows(self, expected):
        want = dict(expected)
        if "counts" in want:
            want["counts"] = tuple(str(c) for c in want["counts"])
        reads = {"title": lambda: self.window("main").title, "field": self.field_text,
                 "counts": self.counts}
        wait_for(f"the main window to show {want}",
                 lambda: {key: reads[key]() for key in want}, lambda seen: seen == want)

    def step_main_window_sized(self):
        wait_for("the main window's designed size", self.client_origin, bool)

    def output_client(self):
        """The client area of a window maximised over the whole output."""
        return harness.bradient_client((0, 0, *self.desktop.screen))

    def step_fills_the_output(self):
        """The main window takes the size the kiosk gives it, and keeps it."""
        want = self.output_client()
        what = f"the main window's client area to be {want}"
        wait_for(what, lambda: self.window("main").client, lambda seen: seen == want)
        holds_for(what, lambda: self.window("main").client, lambda seen: seen == want, SETTLE)

    def step_fills_its_tile(self):
        """Alone on its workspace, the main window's tile is the whole
        screen (no bar); the program's window takes the tile's size, though
        it is larger than the form, and keeps it."""
        def seen():
            main = self.window("main")
            top = [node for node in self.program.top_levels() if node.name == main.title]
            return (main.frame, main.client == main.props["tile"],
                    [extents(node)[2:] for node in top] == [main.props["tile"][2:]])
        want = ((0, 0, *self.desktop.screen), True, True)
        what = ("the main window's frame to be the screen, its client area the tile, "
                "and its accessible window the tile's size")
        wait_for(what, seen, lambda looks: looks == want)
        holds_for(what, seen, lambda looks: looks == want, SETTLE)

    def step_small_tile(self, count):
        """Opens other windows, each halving the main window's tile across."""
        sizes = [self.window("main").props["tile"][2:]]
        for number in range(count):
            self.others.append(self.desktop.open_beside(self.window("main"), f"other-{number}"))
            sizes.append(wait_for(
                "the main window's tile to shrink",
                lambda: self.window("main").props["tile"][2:],
                lambda size: size[0] < sizes[-1][0] and self.window("main").client[2:] == size))
        print(f"\n  {self.desktop.name}: the main window's client area, window by window: "
              + ", ".join("{}×{}".format(*size) for size in sizes), file=sys.stderr)
        if sizes[-1][0] > 250:
            raise StepFailed(f"the main window's tile is still {sizes[-1]}")

    def step_click_split_reached(self):
        """Clicks the button once it lies inside the client area: while it lies
        outside, the user turns the mouse wheel over the form, a notch at a
        time towards it, and sees it move."""
        main = self.window("main")
        width, height = main.client[2:]
        top = self.menu_bar_height(main)
        # Left of the button's panel, whatever the form's scroll: never the
        # field, which would take the wheel for itself.
        spot = (main.client[0] + FOCUS_SPOT[0],
                main.client[1] + min(top + FOCUS_SPOT[1], height - 10))
        button = self.program.find_one(PUSH_BUTTON, BUTTON)

        def placed():
            """The button in the client area, in the screen's pixels: the
            accessibility tree gives scaled ones (on X11, on the screen)."""
            if self.scale == 1:
                return extents(button, main)
            x, y, w, h = (round(v * self.scale) for v in extents(button))
            return x - main.client[0], y - main.client[1], w, h
        place = placed()
        # Across, the ordinary wheel first (a form that scrolls only across
        # takes it so), then the wheel tilted, once the ordinary one is seen
        # to move nothing.
        across = [(5, 4), (7, 6)]
        for _ in range(80):
            x, y, w, h = place
            forward = (x + w > width) or (x >= 0 and y + h > height)
            if x >= 0 and x + w <= width and y >= top and y + h <= height:
                self.desktop.click(main.client[0] + x + w // 2, main.client[1] + y + h // 2)
                return
            sideways = x < 0 or x + w > width
            notch = (across[0] if sideways else (5, 4))[0 if forward else 1]
            before = place
            self.desktop.xdotool("mousemove", *spot, "click", notch)
            try:
                # A busy machine may take its time; a form that does not
                # scroll is seen after the first notch.
                place = wait_for("the button to move", placed,
                                 lambda seen: seen != before, timeout=10)
            except StepFailed:
                if not sideways or len(across) == 1:
                    break
                across.pop(0)
        # Scrolled as far as it goes: a tile narrower than the button still
        # shows part of it, which takes the click.
        x, y, w, h = place
        left, right = max(x, 0), min(x + w, width)
        upper, lower = max(y, top), min(y + h, height)
        if right - left >= 4 and lower - upper >= 4:
            self.desktop.click(main.client[0] + (left + right) // 2,
                               main.client[1] + (upper + lower) // 2)
            return
        drawn = [extents(node)[2:] for node in self.program.top_levels()
                 if node.name == main.title]
        raise StepFailed(f"the button at {place} stays outside the client area "
                         f"{width}×{height} (below a menu bar {top} high) as the wheel turns "
                         f"over the form; the program's window is {drawn} by its own account")

    def step_form_inside_window(self):
        """The field, the button, the counts and the menu bar lie wholly
        inside the main window's client area, on the screen."""
        main = self.window("main")
        x, y, w, h = main.frame
        if x < 0 or y < 0 or x + w > self.desktop.screen[0] or y + h > self.desktop.screen[1]:
            raise StepFailed(f"the main window {main.frame} is not whole on the screen")
        counts = self.count_labels()
        if isinstance(counts, str):
            raise StepFailed(counts)
        controls = [self.program.find_one(FIELD_ROLES, FIELD),
                    self.program.find_one(PUSH_BUTTON, BUTTON),
                    self.program.find_one(MENU_BAR, None), *counts]
        for node in controls:
            cx, cy, cw, ch = extents(node, main)
            if cx < 0 or cy < 0 or cx + cw > main.size[0] or cy + ch > main.size[1]:
                raise StepFailed(f"{node.name!r} at {cx},{cy} {cw}×{ch} is not inside the "
                                 f"client area {main.size[0]}×{main.size[1]}")

    def step_main_window_placed(self):
        self.client_origin()  # checks the size
        main = self.window("main")
        if MAIN_PLACE not in (main.frame[:2], main.client[:2]):
            raise StepFailed(f"main window frame at {main.frame[:2]}, client at "
                             f"{main.client[:2]}; expected it at {MAIN_PLACE}")

    def step_button_readable(self):
        """The button, found by a screen reader, is where the form has it."""
        main = self.window("main")
        x, y, w, h = extents(self.program.find_one(PUSH_BUTTON, BUTTON), main)
        seen = (x, y - self.client_origin()[1] + main.client[1], w, h)
        if seen != BUTTON_RECT:
            raise StepFailed(f"the button is at {seen} in the client area, "
                             f"expected {BUTTON_RECT}")

    def step_native_wayland(self):
        """The program runs on Qt's Wayland plugin, with no X display."""
        with open(f"/proc/{self.program.proc.pid}/maps") as maps:
            plugins = set(re.findall(r"platforms/(libq[\w-]+)\.so", maps.read()))
        if not any(p.startswith("libqwayland") for p in plugins) or "libqxcb" in plugins:
            raise StepFailed(f"the program loaded the platform plugins {plugins}")
        ids = {w.title: w.props.get("app_id", APP_ID) for w in self.program.windows()}
        if set(ids.values()) != {APP_ID}:
            raise StepFailed(f"the windows have the app ids {ids}; expected {APP_ID!r}")

    def step_stderr_clean(self):
        if self.program.proc.poll() is None:
            self.step_input_settled()  # whatever the program says is said by now
        said = TOOLKIT_NOISE.sub("", self.program.stderr())
        if said.strip():
            raise StepFailed(f"the program wrote to its standard error:\n{said}")

    def step_key(self, *keys):
        """Keys into the main window, once a click gave it the keyboard and the
        program knows (keys sent before would go elsewhere)."""
        main = self.window("main")
        x, y = self.client_origin()
        self.desktop.focus(main, (x - main.client[0] + FOCUS_SPOT[0],
                                  y - main.client[1] + FOCUS_SPOT[1]))
        self.top_level_has("STATE_ACTIVE", main.title)
        self.desktop.key(*keys)

    def step_type(self, text):
        self.step_key("End", *["BackSpace"] * 12)
        wait_for("the amount field to be empty", self.field_text, lambda seen: seen == "")
        self.desktop.type(text)
        # As a user sees the amount typed before clicking: on a busy machine
        # the keys may still be on their way.
        want = text[:FIELD_TYPED_AT_MOST]
        wait_for(f"the amount field to hold {want!r}", self.field_text,
                 lambda seen: seen == want)

    def step_write_field(self, text):
        """Replaces the field's whole text as a dictation tool does."""
        field = self.program.find_one(FIELD_ROLES, FIELD)
        try:
            editable = field.queryEditableText()
        except NotImplementedError:
            raise StepFailed("the field offers no editable text") from None
        if not editable.setTextContents(text):
            raise StepFailed("the field refused its new text")

    def step_input_settled(self):
        """Waits until the program has handled all input sent so far: a step
        up and one back, each seen in the field."""
        before = self.field_text()
        for key, value in (("Up", str(int(before) + 1)), ("Down", before)):
            self.step_key(key)
            wait_for(f"{key} to make the field {value}", self.field_text,
                     lambda seen: seen == value)

    def step_click_split(self):
        self.click(self.client_origin(), centre(BUTTON_RECT))

    def step_primary_selection(self, zeros, tail):
        """Another program (xclip) takes the X selection: zeros, then tail."""
        text = "0" * zeros + tail
        self.desktop.start_process("xclip", ["xclip", "-quiet", "-selection", "primary", "-in",
                                             self.desktop.write("selection.txt", text)])
        wait_for("xclip to hold the selection", lambda: describe_long(self.desktop.run(
            ["xclip", "-selection", "primary", "-out"], check=False)),
            lambda seen: seen == describe_long(text))

    def step_field_holds(self, zeros, tail):
        want = describe_long("0" * zeros + tail)
        wait_for(f"the field to hold {want}", lambda: describe_long(self.field_text()),
                 lambda seen: seen == want)

    def step_middle_click_field(self):
        """A middle click right of the field's text: the caret goes to the
        end, where the selection is pasted."""
        self.click(self.client_origin(), centre(FIELD_RECT, dx=-40), button=2)

    def step_main_window_blocked(self):
        """While the box is open, the user clicks into the field, deletes a
        character, types one and clicks the button; none of it may arrive
        (the box's OK, pressed next, is handled after it)."""
        origin = self.client_origin()
        self.click(origin, centre(FIELD_RECT, dx=-40))
        self.desktop.key("End", "BackSpace", "7")
        self.click(origin, centre(BUTTON_RECT))

    def dialog_shown(self, which):
        """The dialog, modal where the desktop tells, with its one button."""
        if which == "box" and self.window("main").title == TITLE:
            raise StepFailed("the main window has the application title; "
                             "split an amount first to tell the two windows apart")
        dialog = self.window(which)
        if dialog.modal is not None:
            wait_for(f"the {which} to be modal", lambda: self.window(which).modal, bool)
        buttons = [b.name for b in self.program.find(PUSH_BUTTON, window=TITLES[which])]
        if buttons != [OK_BUTTONS[which]]:
            raise StepFailed(f"the {which} has the buttons {buttons}")
        return dialog

    def step_message_box(self, text):
        self.dialog_shown("box")
        wait_for(f"a label {text!r} in the message box",
                 lambda: [n.name for n in self.program.find(LABEL, window=TITLE)],
                 lambda names: text in names)

    def step_press_ok(self):
        """Clicks OK where the box's own layout put it (read through AT-SPI)."""
        box = self.window("box")
        x, y, w, h = wait_for("the OK button in the box", lambda: extents(
            self.program.find_one(PUSH_BUTTON, BOX_OK, TITLE), box), lambda seen: seen[2] > 0)
        width, height = box.size
        if not (0 <= x and x + w <= width and 0 <= y and y + h <= height):
            raise StepFailed(f"OK at {x},{y} {w}×{h} is not inside the box's {width}×{height}")
        self.click(box.client[:2], (x + w // 2, y + h // 2), scale=1)
        wait_for("the message box to close and no other to open", self.dialogs,
                 lambda others: others == [])

    def step_about_shown(self, where):
        about = self.dialog_shown("about")
        if about.size != ABOUT_SIZE:
            raise StepFailed(f"the about box {about!r} is {about.size}, expected {ABOUT_SIZE}")
        x, y, w, h = about.frame
        off = (x + w / 2 - self.desktop.screen[0] / 2, y + h / 2 - self.desktop.screen[1] / 2)
        if where == "centred" and (abs(off[0]) > 3 or abs(off[1]) > 3):  # halves of odd sizes
            raise StepFailed(f"the about box is not centred: its frame {about.frame} on "
                             f"a {self.desktop.screen} screen is off centre by {off}")
        if where == "where_left" and about.client[:2] != self.about_place:
            raise StepFailed(f"the about box reopened at {about.client[:2]}; it was left "
                             f"at {self.about_place}")
        self.about_place = about.client[:2]

    def step_dialog_modal(self, which):
        self.top_level_has("STATE_MODAL", TITLES[which])

    def accessible_press(self):
        """Presses the button as a screen reader does; False if it cannot."""
        action = self.program.find_one(PUSH_BUTTON, BUTTON).queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        presses = [n for n, name in enumerate(names) if name in ("press", "click")]
        if presses:
            action.doAction(presses[0])
        return bool(presses)

    def step_accessible_press_opens_no_box(self):
        """A press while the box is open opens no second box."""
        self.accessible_press()
        holds_for("one message box", self.dialogs, lambda others: len(others) == 1, SETTLE)

    def step_accessible_press_splits(self):
        """Without a dialog, the same press works: the check above did press."""
        if not self.accessible_press():
            raise StepFailed("the button offers no press action")

    def step_screenshot(self, which, name):
        """The window alone, with the pointer in the corner of the screen
        furthest from it, so that neither the cursor nor a hover shows."""
        window = self.window(which)
        x, y, w, h = window.frame
        width, height = self.desktop.screen
        self.desktop.xdotool("mousemove", 2 if x + w // 2 > width // 2 else width - 2,
                             2 if y + h // 2 > height // 2 else height - 2, "sleep", 0.3)
        path = os.path.join(self.shots, name)
        size = self.desktop.screenshot(path, window.frame)
        if size != window.frame[2:]:
            raise StepFailed(f"screenshot {path} is {size}, the window {window.frame}")

    def step_click_about_ok(self):
        self.click(self.window("about").client[:2], centre(ABOUT_OK_RECT))
        self.program.window_titled(ABOUT, count=0)

    def step_drag_about(self, dx, dy):
        """Drags the about box by its title bar, as a user moves it."""
        about = self.window("about")
        x, y, w, _ = about.frame
        grab = (x + w // 3, y + (about.client[1] - y) // 2)
        argv = ["mousemove", *grab, "mousedown", 1]
        for i in range(1, 9):
            argv += ["sleep", 0.05, "mousemove", grab[0] + dx * i // 8, grab[1] + dy * i // 8]
        self.desktop.xdotool(*argv, "sleep", 0.1, "mouseup", 1)
        moved = (self.about_place[0] + dx, self.about_place[1] + dy)
        wait_for(f"the about box to move to {moved}",
                 lambda: self.window("about").client[:2], lambda seen: seen == moved)
        self.about_place = moved

    def step_close(self, which):
        """A close through the window manager or the title bar's button."""
        self.desktop.close(self.window(which))
        if which != "main":
            self.program.window_titled(TITLES[which], besides={self.main_key}, count=0)

    def step_close_refused(self, which):
        """The desktop's close on a window the program must keep: the program
        still runs, and its windows all still show."""
        titles = sorted(w.title for w in self.program.windows())
        self.desktop.close(self.window(which))
        holds_for(f"the windows {titles} after a close of the {which}",
                  lambda: sorted(w.title for w in self.program.windows()),
                  lambda seen: seen == titles, SETTLE)

    def step_exits(self, code):
        if (seen := self.program.wait_exit()) != code:
            raise StepFailed(f"the program ended with exit code {seen}, expected {code}")

    def routes(self, kind, which):
        routes = getattr(self.desktop, kind + "_routes")(self.window(which))
        if not routes:
            raise StepFailed(f"{self.desktop.name} offers no {kind} route")
        return routes.items()

    def step_maximise_keeps_size(self, which):
        """Every maximise route of the desktop on the window: its size comes
        back and stays. The compositor may act before the program refuses,
        and on a busy machine only after the first looks."""
        for route, act in self.routes("maximise", which):
            before = self.window(which)
            act(before)
            harness.settles(f"the {which} to keep its size {before.size} after {route}",
                            lambda: self.window(which).size, lambda size: size == before.size,
                            SETTLE)

    def step_minimise_then_back(self, which):
        self.step_hide_then_back(which, "minimise")

    def step_hide_then_back(self, which, kind, times=1):
        """Every route of a kind (minimise, unmap, scratchpad) of the desktop
        on the dialog, each time opened anew, and `times` over if the dialog
        shows again within a second; then a click on the main window (or a
        taskbar's activation, if it went along) brings the dialog back, and
        it works."""
        for number, (route, act) in enumerate(self.routes(kind, which)):
            self.steps(REOPEN[which] if number else [])
            dialog = self.window(which)
            act(dialog)
            for _ in range(times - 1):
                # Hidden again if the program showed it again within a second.
                again = []
                with contextlib.suppress(StepFailed):
                    again = wait_for(f"the {which} to show again after {route}", lambda: [
                        w for w in self.dialogs() if w.title == TITLES[which]], bool, timeout=1)
                if again:
                    dialog = again[0]
                    act(dialog)
            # The program may bring the dialog back at once; give the desktop
            # the time to hide it either way.
            with contextlib.suppress(StepFailed):
                wait_for(f"the {which} to be hidden after {route}",
                         lambda: [w.key for w in self.program.windows()],
                         lambda keys: dialog.key not in keys, timeout=3)
            try:
                self.click(self.client_origin(), FOCUS_SPOT)
            except StepFailed:  # the main window went along with its dialog
                self.desktop.bring_back(self.main_key)
            try:
                self.window(which)
            except StepFailed as failure:
                raise StepFailed(f"after {route} and a click on the main window: {failure}")
            # The user sees it come back and stay before using it: on a busy
            # machine the desktop may still be mapping it anew.
            harness.settles(f"the {which} to stay back after {route}",
                            lambda: [w for w in self.dialogs() if w.title == TITLES[which]],
                            lambda seen: len(seen) == 1, 1)
            self.steps(USE[which])

    def steps(self, steps):
        for verb, *args in steps:
            getattr(self, "step_" + verb)(*args)


class EndToEnd(unittest.TestCase):
    desktop = None
    program_path = None
    shots = None

    def run_scenario(self, name, steps, scale):
        run = None
        try:
            run = Run(self.desktop, self.program_path, self.shots, scale)
            run.main_key  # started: its main window shows
            for number, (verb, *args) in enumerate(steps, 1):
                try:
                    getattr(run, "step_" + verb)(*args)
                except Exception as error:
                    raise StepFailed(f"step {number} {verb}{tuple(args)}: {error}") from error
        except StepFailed as failure:
            self.fail(f"{name}: {failure}\n{self.what_was_seen(name, run)}")
        finally:
            if run is not None:
                run.stop()

    def what_was_seen(self, name, run):
        lines = []
        path = os.path.join(self.shots, f"failed-{name}.png")
        try:
            self.desktop.screenshot(path)
            lines.append("screenshot: " + path)
        except Exception as error:
            lines.append(f"(no screenshot: {error})")
        if run is not None:
            try:
                lines.append(f"windows: {run.program.windows()}")
                lines.append("accessibility tree:\n" + run.program.describe_tree())
            except Exception as error:
                lines.append(f"(could not read the windows: {error})")
            lines.append("program's stderr:\n" + run.program.stderr(20))
        return "\n".join(lines)


def _add_scenarios(desktop):
    for name, steps, where, *scale in SCENARIOS:
        if where is not None and desktop not in where:
            continue

        def test(self, name=name, steps=steps, scale=scale[0] if scale else 1):
            self.run_scenario(name, steps, scale)
        test.__name__ = "test_" + name
        setattr(EndToEnd, test.__name__, test)


def setUpModule():
    EndToEnd.desktop.start()


def tearDownModule():
    EndToEnd.desktop.stop()


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0])
    EndToEnd.program_path = args.program
    EndToEnd.shots = args.screenshots
    EndToEnd.desktop = harness.make_desktop(args)
    _add_scenarios(args.desktop)
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
