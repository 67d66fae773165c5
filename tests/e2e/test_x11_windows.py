#!/usr/bin/python3
"""End-to-end tests of how the program's windows behave under a real X11
window manager (openbox on Xvfb): what belongs to which window, where the
dialogs appear and reappear, and how far the main window may grow. Only a
window manager shows these.

    test_x11_windows.py --program build/src/kavlotrimesk --screenshots DIR [unittest options]
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import StepFailed, text_of, wait_for  # noqa: E402

from texts import (  # noqa: E402
    ABOUT, ABOUT_OK_RECT, BUTTON_RECT, CLIENT_SIZE, EXIT_ITEM, FIELD, FIELD_ROLES, MENU_ITEM,
    TITLE, centre)

REOPENINGS = 150


class Windows(unittest.TestCase):
    desktop = None
    program_path = None
    shots = None

    def setUp(self):
        self.program = None

    def tearDown(self):
        if self.program is not None:
            self.program.stop()
            # Whatever the window manager decides, the program has nothing to
            # complain about.
            self.assertEqual(self.program.stderr_tail(), "", "the program wrote to stderr")

    def start(self, extra_env=None):
        log = os.path.join(self.desktop.log_dir, f"{self._testMethodName}.log")
        self.program = harness.Program(self.desktop, [self.program_path], log, extra_env)
        self.main = self.program.window_titled(TITLE)
        return self.main

    # --- helpers ------------------------------------------------------------

    def run_x(self, *argv):
        return self.desktop.run(list(argv))

    def client_origin(self):
        x, y, w, h = self.main.geometry()
        return x, y + h - CLIENT_SIZE[1]

    def click_client(self, point, button="1"):
        x, y = self.client_origin()
        self.run_x("xdotool", "mousemove", str(x + point[0]), str(y + point[1]), "click", button)

    def keys_to_main(self, *keys):
        self.run_x("xdotool", "windowactivate", "--sync", str(self.main.id), "key", *keys)

    def type_amount(self, text):
        self.keys_to_main("End", *["BackSpace"] * 12)
        self.run_x("xdotool", "type", "--delay", "30", "--", text)
        wait_for(f"the field to read {text!r}", lambda: text_of(self.field()),
                 lambda seen: seen == text)

    def field(self):
        fields = self.program.find(FIELD_ROLES, FIELD)
        if len(fields) != 1:
            raise StepFailed(f"{len(fields)} amount fields named {FIELD!r}")
        return fields[0]

    def other_window(self, title, timeout=harness.DEFAULT_WAIT):
        """The one visible window titled `title` that is not the main window."""
        found = wait_for(f"a window titled {title!r} besides the main window",
                         lambda: [w for w in self.program.windows()
                                  if w.id != self.main.id and w.title() == title],
                         lambda seen: len(seen) == 1, timeout=timeout)
        return found[0]

    def transient_for(self, window):
        out = window.prop("WM_TRANSIENT_FOR")
        if "#" not in out:
            return None
        return int(out.split("#")[1].strip(), 16)

    def frame(self, window):
        x, y, w, h = window.geometry()
        left, right, top, bottom = window.frame_extents()
        return x - left, y - top, w + left + right, h + top + bottom

    def off_centre(self, window):
        x, y, w, h = self.frame(window)
        return (x + w / 2 - harness.SCREEN[0] / 2, y + h / 2 - harness.SCREEN[1] / 2)

    def assert_centred(self, window, what):
        """Within a pixel on both axes (half of an odd size rounds either way).
        The program may correct its place once the window manager has framed
        the window, so the place settles within a short wait."""
        try:
            wait_for(f"{what} to be centred", lambda: self.off_centre(window),
                     lambda off: max(abs(off[0]), abs(off[1])) <= 1, timeout=3)
        except StepFailed as failure:
            self.fail(f"{what}, its frame at {self.frame(window)} on a {harness.SCREEN} "
                      f"screen: {failure}")

    def shot(self, name):
        self.desktop.screenshot("root", os.path.join(self.shots, name))

    def open_message_box(self):
        """Splits a valid amount first, so that the main window's title tells it
        apart from the box, then asks for an amount out of range."""
        self.type_amount("7389")
        self.click_client(centre(BUTTON_RECT))
        wait_for("the split's title", self.main.title, lambda t: t != TITLE)
        self.type_amount("-5")
        self.click_client(centre(BUTTON_RECT))
        return self.other_window(TITLE)

    # --- tests --------------------------------------------------------------

    def test_dialogs_belong_to_the_main_window(self):
        self.start()
        box = self.open_message_box()
        self.assertEqual(self.transient_for(box), self.main.id,
                         f"the message box is transient for {self.transient_for(box)}, "
                         f"not the main window {self.main.id}")
        box.close_politely()
        wait_for("the message box to close", lambda: box.is_viewable(), lambda seen: not seen)

        self.keys_to_main("ctrl+a")
        about = self.other_window(ABOUT)
        self.assertEqual(self.transient_for(about), self.main.id,
                         f"the about box is transient for {self.transient_for(about)}, "
                         f"not the main window {self.main.id}")
        # Minimising the modal box takes its main window along, and bringing
        # the main window back brings the box back above it.
        self.run_x("xdotool", "windowminimize", str(about.id))
        wait_for("the main window to be minimised with its about box",
                 lambda: (self.main.is_viewable(), about.is_viewable()),
                 lambda seen: seen == (False, False), timeout=5)
        self.run_x("xdotool", "windowactivate", str(self.main.id))
        wait_for("both windows to come back",
                 lambda: (self.main.is_viewable(), about.is_viewable()),
                 lambda seen: seen == (True, True), timeout=5)
        about.close_politely()
        wait_for("the about box to close", lambda: about.is_viewable(), lambda seen: not seen)

    def test_message_box_is_centred_on_the_screen(self):
        self.start()
        box = self.open_message_box()
        self.assert_centred(box, "the message box")
        self.shot("message-box.png")

    def test_about_box_returns_where_it_was_left(self):
        self.start()
        self.keys_to_main("ctrl+a")
        about = self.other_window(ABOUT)
        self.assert_centred(about, "the about box, shown the first time")
        place = about.geometry()
        for showing in range(1, REOPENINGS + 1):
            # O.K. and the title bar's close button in turn.
            if showing % 2:
                self.run_x("xdotool", "mousemove", *(str(place[i] + centre(ABOUT_OK_RECT)[i])
                                                     for i in (0, 1)), "click", "1")
            else:
                about.close_politely()
            wait_for("the about box to close", lambda: about.is_viewable(),
                     lambda seen: not seen)
            self.keys_to_main("ctrl+a")
            about = self.other_window(ABOUT)
            seen = about.geometry()
            self.assertEqual(seen, place, f"showing {showing + 1} of the about box is at "
                                          f"{seen}; it was left at {place}")

    def test_exit_glyph_fits_its_menu_item(self):
        """The 24 × 22 glyph is shown at its size, so its item is at least
        that tall (with a pixel above and below)."""
        self.start()
        x, y, _, _ = self.main.geometry()
        self.run_x("xdotool", "windowactivate", "--sync", str(self.main.id),
                   "mousemove", str(x + 20), str(y + 8), "click", "1")
        try:
            import pyatspi
            items = wait_for("the open Program menu",
                             lambda: [n for n in self.program.find(MENU_ITEM, EXIT_ITEM)
                                      if n.queryComponent().getExtents(
                                          pyatspi.DESKTOP_COORDS).height > 0],
                             lambda seen: len(seen) == 1)
            self.shot("menu.png")
            height = items[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
            self.assertGreaterEqual(height, 22 + 2, "the Skončiť item is too low for its glyph")
        finally:
            self.run_x("xdotool", "key", "Escape")

    def test_main_window_grows_no_larger_than_the_screen(self):
        self.start()
        self.run_x("xdotool", "windowsize", str(self.main.id), "30000", "30000")
        # The window manager grants the request within the size limit the
        # program gives, at once.
        size = wait_for("the main window to take its new size",
                        lambda: self.main.geometry()[2:], lambda seen: seen[0] > CLIENT_SIZE[0])
        self.assertLessEqual(size[0], harness.SCREEN[0], f"the main window is {size}")
        self.assertLessEqual(size[1], harness.SCREEN[1], f"the main window is {size}")
        self.keys_to_main("ctrl+k")
        self.assertEqual(self.program.wait_exit(), 0)


def setUpModule():
    Windows.desktop = harness.Desktop(os.path.join(Windows.shots, "logs"))
    try:
        Windows.desktop.start()
    except BaseException:
        Windows.desktop.stop()
        raise


def tearDownModule():
    Windows.desktop.stop()


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0])
    Windows.program_path = args.program
    Windows.shots = args.screenshots
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
