#!/usr/bin/python3
"""End-to-end test of the name the program gives its windows, which desktops
use to find its desktop entry (icon and name in the dock and task switcher):
on Wayland the app id must be the desktop entry's id, on X11 the window class
must be the entry's StartupWMClass, whatever file name the program has.

    test_desktop_identity.py --program build/src/kavlotrimesk --desktop-file FILE --screenshots DIR
"""

import configparser
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import StepFailed, wait_for  # noqa: E402

from texts import TITLE  # noqa: E402

# A request in libwayland's protocol trace: the object is written
# "xdg_toplevel@15" up to libwayland 1.22 and "xdg_toplevel#15" from 1.23
# on, so any separator is taken.
APP_ID_CALL = re.compile(r'xdg_toplevel\W\d+\.set_app_id\("([^"]*)"\)')


class DesktopIdentity(unittest.TestCase):
    program_path = None
    desktop_file = None
    logs = None

    @classmethod
    def setUpClass(cls):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(cls.desktop_file, encoding="utf-8")
        cls.desktop_id = os.path.basename(cls.desktop_file).removesuffix(".desktop")
        cls.wm_class = entry["Desktop Entry"]["StartupWMClass"]

    def test_x11_window_class_is_the_startup_wm_class(self):
        desktop = harness.OpenboxDesktop(os.path.join(self.logs, "x11"))
        program = None
        try:
            desktop.start()
            program = harness.Program(desktop, [self.program_path],
                                      os.path.join(self.logs, "x11-program.log"))
            main = program.window_titled(TITLE)
            # WM_CLASS holds the instance name (the file name the program was
            # started by) and the class, which names the program.
            names = re.findall(r'"([^"]*)"',
                               desktop.run(["xprop", "-id", str(main.key), "WM_CLASS"]))
            self.assertEqual(names[1:], [self.wm_class], f"WM_CLASS is {names}")
        finally:
            if program is not None:
                program.stop()
            desktop.stop()

    def test_wayland_app_id_is_the_desktop_id(self):
        if shutil.which("weston") is None:
            self.skipTest("weston is not installed")
        runtime = tempfile.mkdtemp(prefix="kavlo-wayland-")
        os.chmod(runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime,
               "HOME": runtime, "LANG": "C.UTF-8"}
        weston = program = None
        try:
            weston = harness.spawn(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
                 "--no-config", "--socket=kavlo-identity"],
                os.path.join(self.logs, "weston.log"), env=env)
            wait_for("weston's socket", lambda: os.path.exists(
                os.path.join(runtime, "kavlo-identity")), lambda there: there)
            log = os.path.join(self.logs, "wayland-program.log")
            program = harness.spawn(
                [self.program_path], log,
                env=dict(env, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY="kavlo-identity",
                         WAYLAND_DEBUG="1"))

            def app_ids():
                if program.poll() is not None:
                    raise StepFailed(f"the program ended with {program.returncode}")
                with open(log, errors="replace") as text:
                    return APP_ID_CALL.findall(text.read())
            ids = wait_for("the main window's app id", app_ids, lambda seen: seen)
            self.assertEqual(set(ids), {self.desktop_id})
        finally:
            for proc in (program, weston):
                harness.end_process(proc)
            shutil.rmtree(runtime, ignore_errors=True)


def main():
    args, rest = harness.script_arguments(__doc__.split("\n\n")[0], more=[
        ("--desktop-file", "the program's desktop entry")])
    DesktopIdentity.program_path, DesktopIdentity.logs = args.program, args.screenshots
    DesktopIdentity.desktop_file = os.path.abspath(args.desktop_file)
    harness.become_subreaper()
    harness.run_tests(__name__, rest)


if __name__ == "__main__":
    main()
