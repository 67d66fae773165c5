#!/usr/bin/python3
"""End-to-end test that the main window is whole on screens it does not fit
at its designed place (a small screen, a large scale), and keeps that place
where it fits. Each case runs on its own Xvfb of that size, under openbox.

    test_on_screen.py --program build/src/kavlotrimesk --screenshots DIR
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for  # noqa: E402
from texts import C7389, MAIN_PLACE, TITLE, TITLE_PREFIX  # noqa: E402

# (screen width, height), Qt scale factor, whether the designed place fits.
# At scale 3 a width of 1500 is a whole number of scaled pixels, 1600 is not:
# the frame's one-pixel border rounds differently.
CASES = [
    ((640, 480), "1", False),
    ((1600, 1200), "3", False),
    ((1500, 1200), "3", False),
    ((1024, 768), "1", True),
]


def framed(window):
    """(left, top, right, bottom) of the window with its whole frame: title
    bar and borders."""
    x, y, width, height = window.frame
    return (x, y, x + width, y + height)


class OnScreen(unittest.TestCase):
    program_path = None
    logs = None

    def run_case(self, screen, scale, fits):
        desktop = harness.OpenboxDesktop(
            os.path.join(self.logs, f"{screen[0]}x{screen[1]}-{scale}"))
        desktop.screen = screen
        desktop.start()
        try:
            log = os.path.join(desktop.log_dir, "program.log")
            program = harness.Program(desktop, [self.program_path], log,
                                      {"QT_SCALE_FACTOR": scale})
            try:
                window = program.window_titled(TITLE)
                width, height = screen

                def whole(edges):
                    left, top, right, bottom = edges
                    return left >= 0 and top >= 0 and right <= width and bottom <= height

                edges = wait_for(f"the main window whole on {width}x{height} at scale {scale}",
                                 lambda: framed(program.window(window.key)), whole)
                if fits:
                    wait_for("the main window at its designed place",
                             lambda: program.window(window.key).frame[:2],
                             lambda corner: corner == MAIN_PLACE)
                else:
                    # Moved just enough: within a pixel (scaled) of the
                    # screen's right edge; where it fits from top to bottom
                    # at its designed place, it keeps its top there.
                    self.assertGreaterEqual(edges[2], width - int(scale), edges)
                    top = round(MAIN_PLACE[1] * float(scale))
                    if top + edges[3] - edges[1] <= height:
                        self.assertEqual(edges[1], top, edges)
            finally:
                program.stop()
        finally:
            desktop.stop()

    def test_small_screen(self):
        self.run_case(*CASES[0])

    def test_scale_three(self):
        self.run_case(*CASES[1])

    def test_scale_three_whole_logical_pixels(self):
        self.run_case(*CASES[2])

    def test_designed_place_where_it_fits(self):
        self.run_case(*CASES[3])

    def test_split_on_a_small_screen_at_scale_two(self):
        """640×480 at scale 2 holds less than the form: the window fits the
        screen, the form scrolls, and the button is reached and clicked."""
        import test_kavlotrimesk as scenarios
        desktop = harness.OpenboxDesktop(os.path.join(self.logs, "640x480-2-split"))
        desktop.screen, desktop.small = (640, 480), True
        desktop.start()
        run = None
        try:
            run = scenarios.Run(desktop, self.program_path, desktop.log_dir, scale=2)
            key = run.program.window_titled(TITLE).key
            # Qt knows the frame in whole scaled pixels: the window manager's
            # one-pixel border may lie a device pixel beyond what it places.
            wait_for("the main window whole on 640x480 at scale 2",
                     lambda: framed(run.program.window(key)),
                     lambda edges: min(edges[:2]) >= 0 and edges[2] <= 641 and edges[3] <= 481)
            run.steps(scenarios.split("7389", C7389)[:1] + [
                ("click_split_reached",),
                ("shows", dict(title=TITLE_PREFIX + "7389", counts=C7389))])
        finally:
            if run is not None:
                run.program.stop()
            desktop.stop()


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0])
    OnScreen.program_path, OnScreen.logs = args.program, args.screenshots
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
