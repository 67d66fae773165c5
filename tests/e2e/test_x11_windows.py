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
from harness import StepFailed, extents, text_of, wait_for  # noqa: E402
from texts import (  # noqa: E402
    ABOUT, ABOUT_OK_RECT, BUTTON_RECT, CLIENT_SIZE, EXIT_ITEM, FIELD, FIELD_ROLES, MENU_ITEM,
    TITLE, centre)

# The about box is reopened this often, by O.K. and by the title bar's close
# button in turn: a place that drifts by a pixel at each showing is seen
# after a few.
REOPENINGS = 40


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
            self.assertEqual(self.program.stderr(20), "", "the program wrote to stderr")

    def start(self):
        log = os.path.join(self.desktop.log_dir, f"{self._testMethodName}.log")
        self.program = harness.Program(self.desktop, [self.program_path], log)
        self.main = self.program.window_titled(TITLE)
        return self.main

    # --- helpers ------------------------------------------------------------

    def click_client(self, point):
        x, y, _, h = self.program.window(self.main.key).client
        self.desktop.click(x + point[0], y + h - CLIENT_SIZE[1] + point[1])

    def keys_to_main(self, *keys):
        self.desktop.focus(self.main, None)
        self.desktop.key(*keys)

    def type_amount(self, text):
        self.keys_to_main("End", *["BackSpace"] * 12)
        self.desktop.type(text)
        wait_for(f"the field to read {text!r}",
                 lambda: text_of(self.program.find_one(FIELD_ROLES, FIELD)),
                 lambda seen: seen == text)

    def other_window(self, title):
        """The one visible window titled `title` that is not the main window."""
        return self.program.window_titled(title, besides={self.main.key})

    def gone(self, window):
        wait_for(f"{window!r} to close", lambda: [w.key for w in self.program.windows()],
                 lambda keys: window.key not in keys)

    def transient_for(self, window):
        value = window.props.get("WM_TRANSIENT_FOR")
        return int(value, 16) if value else None

    def off_centre(self, window):
        x, y, w, h = window.frame
        return (x + w / 2 - harness.SCREEN[0] / 2, y + h / 2 - harness.SCREEN[1] / 2)

    def assert_centred(self, window, what):
        """Within a pixel on both axes (half of an odd size rounds either way).
        The program may correct its place once the window manager has framed
        the window, so the place settles within a short wait."""
        try:
            wait_for(f"{what} to be centred",
                     lambda: self.off_centre(self.program.window(window.key)),
                     lambda off: max(abs(off[0]), abs(off[1])) <= 1, timeout=3)
        except StepFailed as failure:
            self.fail(f"{what}, its frame at {window.frame} on a {harness.SCREEN} "
                      f"screen: {failure}")

    def shot(self, name):
        self.desktop.screenshot(os.path.join(self.shots, name))

    def open_message_box(self):
        """Splits a valid amount first, so that the main window's title tells it
        apart from the box, then asks for an amount out of range."""
        self.type_amount("7389")
        self.click_client(centre(BUTTON_RECT))
        wait_for("the split's title", lambda: self.program.window(self.main.key).title,
                 lambda t: t != TITLE)
        self.type_amount("-5")
        self.click_client(centre(BUTTON_RECT))
        return self.other_window(TITLE)

    # --- tests --------------------------------------------------------------

    def test_dialogs_belong_to_the_main_window(self):
        self.start()
        box = self.open_message_box()
        self.assertEqual(self.transient_for(box), self.main.key,
                         f"the message box is transient for {self.transient_for(box)}, "
                         f"not the main window {self.main.key}")
        self.desktop.close(box)
        self.gone(box)

        self.keys_to_main("ctrl+a")
        about = self.other_window(ABOUT)
        self.assertEqual(self.transient_for(about), self.main.key,
                         f"the about box is transient for {self.transient_for(about)}, "
                         f"not the main window {self.main.key}")
        self.desktop.close(about)
        self.gone(about)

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
        place = self.program.window(about.key).client
        for showing in range(1, REOPENINGS + 1):
            # O.K. and the title bar's close button in turn.
            if showing % 2:
                self.desktop.click(place[0] + centre(ABOUT_OK_RECT)[0],
                                   place[1] + centre(ABOUT_OK_RECT)[1])
            else:
                self.desktop.close(about)
            self.gone(about)
            self.keys_to_main("ctrl+a")
            about = self.other_window(ABOUT)
            self.assertEqual(about.client, place, f"showing {showing + 1} of the about box "
                                                  f"is at {about.client}; it was left at {place}")

    def test_exit_glyph_fits_its_menu_item(self):
        """The 24 × 22 glyph is shown at its size, so its item is at least
        that tall (with a pixel above and below)."""
        self.start()
        x, y, _, _ = self.main.client
        self.desktop.focus(self.main, None)
        self.desktop.click(x + 20, y + 8)
        try:
            items = wait_for("the open Program menu",
                             lambda: [n for n in self.program.find(MENU_ITEM, EXIT_ITEM)
                                      if extents(n)[3] > 0],
                             lambda seen: len(seen) == 1)
            self.shot("menu.png")
            self.assertGreaterEqual(extents(items[0])[3], 22 + 2,
                                    "the Skončiť item is too low for its glyph")
        finally:
            self.desktop.key("Escape")

    def test_main_window_grows_no_larger_than_the_screen(self):
        self.start()
        self.desktop.xdotool("windowsize", self.main.key, 30000, 30000)
        # The window manager grants the request within the size limit the
        # program gives, at once.
        size = wait_for("the main window to take its new size",
                        lambda: self.program.window(self.main.key).size,
                        lambda seen: seen[0] > CLIENT_SIZE[0])
        self.assertLessEqual(size[0], harness.SCREEN[0], f"the main window is {size}")
        self.assertLessEqual(size[1], harness.SCREEN[1], f"the main window is {size}")
        self.keys_to_main("ctrl+k")
        self.assertEqual(self.program.wait_exit(), 0)


def setUpModule():
    Windows.desktop.start()


def tearDownModule():
    Windows.desktop.stop()


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0])
    Windows.program_path = args.program
    Windows.shots = args.screenshots
    Windows.desktop = harness.make_desktop(args)
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
