"""A private desktop for driving the built program as a user does.

Desktop starts Xvfb on a free display, a session D-Bus daemon and openbox, and
ends them again. Program runs one instance of the program on that desktop and
offers what a user and a screen reader can do with it: read window titles,
type, press keys, click, drag, close through the window manager, take
screenshots, and read texts through the accessibility tree (AT-SPI).

Every wait polls with a bound, every process started here is ended by its PID,
and a failed wait says what it saw last.
"""

import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

DEFAULT_WAIT = 20.0   # seconds; generous for a loaded two-core CI machine
SCREEN = (1600, 1200)  # room for the window at twice its size


class StepFailed(AssertionError):
    pass


class Hopeless(StepFailed):
    """A failure that no waiting mends (the program has ended)."""


def wait_for(what, read, accept, timeout=DEFAULT_WAIT, interval=0.1):
    """Polls read() until accept(value) holds; returns the value. A read
    that fails (a window or object that is not there yet) is retried.

    On timeout raises StepFailed naming what was awaited and what was seen."""
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        try:
            seen = read()
            if accept(seen):
                return seen
        except Hopeless:
            raise
        except Exception as error:
            seen = f"<{type(error).__name__}: {error}>"
        if time.monotonic() >= deadline:
            raise StepFailed(f"waited {timeout:g} s for {what}; last saw {seen!r}")
        time.sleep(interval)


def end_process(proc, grace=5.0):
    """Ends a process started by Popen: SIGTERM by PID, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.kill(proc.pid, signal.SIGTERM)
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait(timeout=grace)
    except ProcessLookupError:
        pass


def _stat(pid):
    """(state, parent PID) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return fields[0], int(fields[1])
    except (OSError, IndexError, ValueError):
        return None


def descendants(pid):
    """PIDs of every process below pid, deepest first, taken before any of
    them is ended."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat:
                children.setdefault(stat[1], []).append(int(entry))
    found, level = [], children.get(pid, [])
    while level:
        found[:0] = level
        level = [grandchild for child in level for grandchild in children.get(child, [])]
    return found


def become_subreaper():
    """Makes processes orphaned below this one its children, so that they
    can be reaped here instead of staying zombies under an init that does
    not reap."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def end_pids(pids, grace=5.0):
    """Ends, deepest first and each by its PID, processes that this harness
    did not start itself but caused to start (services the session bus
    activated)."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            continue
        deadline = time.monotonic() + grace
        killed = False
        while True:
            stat = _stat(pid)
            if stat is None:
                break
            if stat[1] == os.getpid():
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
            if time.monotonic() >= deadline:
                if killed:
                    break  # a zombie whose parent does not reap it
                killed = True
                deadline += grace
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.05)


def spawn(argv, log_path, **kwargs):
    """Starts a process with its standard error going to log_path."""
    with open(log_path, "wb") as log:
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=log, **kwargs)


def _read_line_from(fd, what, timeout=DEFAULT_WAIT):
    """Reads one line that a starting server writes to fd, with a bound."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise StepFailed(f"waited {timeout:g} s for {what}; got {data!r}")
        chunk = os.read(fd, 256)
        if not chunk:
            raise StepFailed(f"{what}: the pipe closed after {data!r}")
        data += chunk
    return data.decode().strip()


class Desktop:
    """Xvfb, a session bus and openbox, all private to one test run."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.procs = []
        self.bus = None
        self.env = None
        self.home = None

    def _log(self, name):
        return os.path.join(self.log_dir, name + ".log")

    def _prepare(self, prefix):
        """A private home with a runtime folder; returns the runtime folder."""
        become_subreaper()
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = tempfile.mkdtemp(prefix=prefix)
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        return runtime

    def _start_xvfb(self, width, height):
        """Starts Xvfb on a free display, which it names through a pipe."""
        read_end, write_end = os.pipe()
        xvfb = spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
            self._log("xvfb"), pass_fds=(write_end,))
        self.procs.append(xvfb)
        os.close(write_end)
        try:
            return ":" + _read_line_from(read_end, "Xvfb to name its display")
        finally:
            os.close(read_end)

    def _base_env(self, runtime):
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": runtime,
            "LANG": "C.UTF-8",
        }

    def _start_bus(self, env):
        """Starts the session bus with env; returns env with its address."""
        read_end, write_end = os.pipe()
        bus = spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile",
             f"--print-address={write_end}"],
            self._log("dbus"), pass_fds=(write_end,), env=env)
        self.bus = bus
        self.procs.append(bus)
        os.close(write_end)
        try:
            address = _read_line_from(read_end, "the session bus address")
        finally:
            os.close(read_end)
        return dict(env, DBUS_SESSION_BUS_ADDRESS=address)

    def start(self):
        runtime = self._prepare("kavlo-e2e-")
        display = self._start_xvfb(*SCREEN)
        # The session bus, started with DISPLAY so that the accessibility
        # bus it activates belongs to this display.
        env = self._start_bus(dict(self._base_env(runtime), DISPLAY=display))
        self.env = env

        wm = spawn(["openbox", "--sm-disable"], self._log("openbox"), env=env)
        self.procs.append(wm)
        wait_for("openbox to manage the screen",
                 lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                 lambda out: "window id" in out)

        # The accessibility client library reads the bus address of this
        # process, so it may be loaded only now.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = display
        return self

    def stop(self):
        # Services that the buses activated detach from their parents and,
        # this process being a subreaper, end up below it.
        started = {proc.pid for proc in self.procs}
        end_pids([pid for pid in descendants(os.getpid()) if pid not in started])
        for proc in reversed(self.procs):
            end_process(proc)
        self.procs.clear()
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)

    def run(self, argv, check=True, timeout=DEFAULT_WAIT):
        """Runs a short X client (xdotool, xprop, import …); returns stdout."""
        done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed ({done.returncode}): "
                             f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def screenshot(self, target, path, frame=False):
        """Saves an X window ('root' for the whole screen), with the window
        manager's frame if asked, as PNG; returns its size."""
        self.run(["import"] + (["-frame"] if frame else []) + ["-window", str(target), path])
        width, height = self.run(["identify", "-format", "%w %h", path]).split()
        return int(width), int(height)


class Window:
    """One top-level X window, as the window manager and xdotool see it."""

    def __init__(self, desktop, wid):
        self.desktop = desktop
        self.id = wid

    def __repr__(self):
        try:
            return f"<window {self.id} {self.title()!r} {self.geometry()}>"
        except Exception:
            return f"<window {self.id} gone>"

    def title(self):
        return self.desktop.run(["xdotool", "getwindowname", str(self.id)]).rstrip("\n")

    def geometry(self):
        """(x, y, width, height) of the client area, x and y on the screen.

        Read with xwininfo: xdotool's getwindowgeometry counts the frame of a
        reparenting window manager twice."""
        out = self.desktop.run(["xwininfo", "-id", str(self.id)])
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        try:
            return tuple(int(fields[key]) for key in
                         ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        except (KeyError, ValueError):
            raise StepFailed(f"xwininfo -id {self.id} said: {out.strip()}")

    def prop(self, name):
        return self.desktop.run(["xprop", "-id", str(self.id), name])

    def frame_extents(self):
        """(left, right, top, bottom) of the window manager's decoration."""
        out = self.prop("_NET_FRAME_EXTENTS")
        if "=" not in out:
            raise StepFailed(f"no frame extents on {self!r}: {out.strip()}")
        return tuple(int(v) for v in out.split("=")[1].split(","))

    def states(self):
        out = self.prop("_NET_WM_STATE")
        return set(v.strip() for v in out.split("=")[1].split(",")) if "=" in out else set()

    def is_viewable(self):
        return "IsViewable" in self.desktop.run(["xwininfo", "-id", str(self.id)], check=False)

    def activate(self):
        """Asks the window manager to give this window the focus, and waits for it."""
        self.desktop.run(["xdotool", "windowactivate", str(self.id)], check=False)
        wait_for(f"{self!r} to become the active window",
                 lambda: self.desktop.run(["xdotool", "getactivewindow"], check=False).strip(),
                 lambda active: active == str(self.id), timeout=10)

    def close_politely(self):
        """A close through the window manager (WM_DELETE_WINDOW to the program)."""
        self.desktop.run(["wmctrl", "-i", "-c", hex(self.id)])


class Program:
    """One running instance of the program under test."""

    def __init__(self, desktop, argv, log_path, extra_env=None):
        self.desktop = desktop
        env = dict(desktop.env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        env.update(extra_env or {})
        self.log_path = log_path
        self.proc = spawn(argv, log_path, env=env)
        self._app = None

    # --- process -----------------------------------------------------------

    def stop(self):
        end_process(self.proc)

    def wait_exit(self, timeout=DEFAULT_WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the program (PID {self.proc.pid}) still runs after "
                             f"{timeout:g} s; its windows: {self.windows()}")

    def stderr_tail(self, lines=20):
        try:
            with open(self.log_path, errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    # --- windows -----------------------------------------------------------

    def windows(self):
        """The program's visible top-level windows."""
        if self.proc.poll() is not None:
            return []
        out = self.desktop.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.proc.pid)], check=False)
        found = []
        for line in out.split():
            window = Window(self.desktop, int(line))
            if window.is_viewable():
                found.append(window)
        return found

    def window_titled(self, title, timeout=DEFAULT_WAIT):
        """Waits for exactly one visible window with this exact title."""
        def titled():
            return [w for w in self.windows() if w.title() == title]
        found = wait_for(f"one window titled {title!r} (PID {self.proc.pid})",
                         lambda: (titled(), self.windows()),
                         lambda seen: len(seen[0]) == 1, timeout=timeout)
        return found[0][0]

    def no_window_titled(self, title, timeout=DEFAULT_WAIT):
        wait_for(f"no visible window titled {title!r}",
                 self.windows, lambda ws: all(w.title() != title for w in ws), timeout=timeout)

    # --- the accessibility tree ----------------------------------------------

    def app(self, timeout=DEFAULT_WAIT):
        """The program's node in the AT-SPI tree, found by its PID."""
        import pyatspi

        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            names = []
            for app in desktop:
                if app is None:
                    continue
                try:
                    if app.get_process_id() == self.proc.pid:
                        return app, names
                    names.append(app.name)
                except Exception:
                    continue
            return None, names
        if self._app is None:
            self._app = wait_for(f"the program (PID {self.proc.pid}) in the accessibility tree",
                                 find, lambda seen: seen[0] is not None, timeout=timeout)[0]
        self._app.clear_cache()
        return self._app

    def nodes(self, root=None):
        """Every accessible below root (the whole program by default), with
        the top-level window each belongs to: [(node, window_name)]."""
        root = root or self.app()
        found = []

        def walk(node, window, depth):
            for child in node:
                if child is None:
                    continue
                top = child.name if depth == 0 else window
                found.append((child, top))
                if depth < 30:
                    walk(child, top, depth + 1)
        walk(root, None, 0)
        return found

    def find(self, role, name=None, window=None, starts=None):
        """Accessible objects with one of the given roles (names of pyatspi's
        role constants, as in texts.PUSH_BUTTON) and name (exact) or name
        prefix, optionally within one top-level window (given by its
        accessible name)."""
        roles = role_constants(role)
        hits = []
        for node, top in self.nodes():
            try:
                if node.getRole() not in roles:
                    continue
                if window is not None and top != window:
                    continue
                if name is not None and node.name != name:
                    continue
                if starts is not None and not node.name.startswith(starts):
                    continue
                hits.append(node)
            except Exception:
                continue
        return hits

    def describe_tree(self):
        """Role and name of every accessible, for a failure message."""
        lines = []
        for node, top in self.nodes():
            try:
                lines.append(f"  [{top}] {node.getRoleName()}: {node.name!r}")
            except Exception as error:
                lines.append(f"  [{top}] <{error}>")
        return "\n".join(lines)


def role_constants(names):
    """pyatspi's role constants of these names; the names a release does not
    have are skipped, so that a renamed role is found by either name."""
    import pyatspi
    found = {getattr(pyatspi, name) for name in names if hasattr(pyatspi, name)}
    if not found:
        raise StepFailed(f"pyatspi has none of the roles {names}")
    return found


def text_of(node):
    """The text a screen reader reads from a text-bearing accessible."""
    return node.queryText().getText(0, -1)


# --- Wayland ------------------------------------------------------------------
#
# weston runs with its X11 back end inside a private Xvfb, so that real X
# input (xdotool) reaches it as Wayland input: a headless weston has no input
# devices. Its output fills the Xvfb screen at 0,0, so screen and compositor
# coordinates are the same. Where its windows are, what they are called and
# whose they are is read from weston's scene graph (weston-debug), which only
# a compositor started with --debug gives out.

WAYLAND_SCREEN = (1024, 768)
OUTSIDE = 32  # X screen below weston's output

# Qt's own title bar on Wayland ("bradient"): a 30-pixel title bar, a
# 3-pixel border, and three 18-pixel buttons at the right, 5 pixels apart,
# 8 pixels in from the border.
BRADIENT_MARGINS = (3, 30, 3, 3)  # left, top, right, bottom
BRADIENT_BUTTONS = {"close": 0, "maximise": 1, "minimise": 2}


class View:
    """A top-level window as weston's scene graph shows it."""

    def __init__(self, pid, surface, title, app_id, rect):
        self.pid, self.surface, self.title, self.app_id = pid, surface, title, app_id
        self.x, self.y, self.width, self.height = rect

    def __repr__(self):
        return (f"<view {self.surface} {self.title!r} of {self.app_id} (PID {self.pid}) "
                f"{self.width}×{self.height} at {self.x},{self.y}>")

    def client_origin(self):
        return self.x + BRADIENT_MARGINS[0], self.y + BRADIENT_MARGINS[1]

    def client_size(self):
        left, top, right, bottom = BRADIENT_MARGINS
        return self.width - left - right, self.height - top - bottom

    def title_button(self, which):
        """Centre of a title-bar button on the screen."""
        right = self.x + self.width - BRADIENT_MARGINS[2]
        centre = right - 8 - 9 - BRADIENT_BUTTONS[which] * (18 + 5)
        return centre, self.y + BRADIENT_MARGINS[1] // 2


_VIEW_HEAD = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID (\d+), "
                        r"top-level window '(.*)' of (.*), 0x[0-9a-f]+\):$")
_VIEW_PLACE = re.compile(r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


def parse_scene_graph(text):
    """The top-level views of a weston scene graph, topmost first (weston
    lists no minimised ones)."""
    views, head = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("Layer "):
            head = None
        match = _VIEW_HEAD.match(line)
        if match:
            head = match
            continue
        place = _VIEW_PLACE.match(line)
        if head and place:
            x1, y1, x2, y2 = (int(v) for v in place.groups())
            views.append(View(int(head.group(1)), int(head.group(2)), head.group(3),
                              head.group(4), (x1, y1, x2 - x1, y2 - y1)))
            head = None
    return views


class WaylandDesktop(Desktop):
    """Xvfb, a session bus and weston (X11 back end), all private to one
    test run. The X display serves only to feed weston input and to take
    screenshots; the program under test sees no X display."""

    def start(self):
        runtime = self._prepare("kavlo-e2e-wl-")
        display = self._start_xvfb(WAYLAND_SCREEN[0], WAYLAND_SCREEN[1] + OUTSIDE)
        env = self._start_bus(self._base_env(runtime))

        # No input method: weston's own would put an on-screen keyboard over
        # the windows whenever a text field takes the focus.
        config = os.path.join(self.home, "weston.ini")
        with open(config, "w") as ini:
            # No panel either: nothing to launch by a stray click.
            ini.write("[input-method]\npath=\n[shell]\npanel-position=none\n")
        socket = "kavlo-e2e"
        weston = spawn(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--idle-time=0",
             f"--config={config}", f"--socket={socket}",
             f"--width={WAYLAND_SCREEN[0]}", f"--height={WAYLAND_SCREEN[1]}"],
            self._log("weston"), env=dict(env, DISPLAY=display))
        self.procs.append(weston)
        # Clients (the program, weston-debug) see the compositor, not X.
        env["WAYLAND_DISPLAY"] = socket
        self.env = env
        self.x_env = dict(env, DISPLAY=display)
        del self.x_env["WAYLAND_DISPLAY"]
        wait_for("weston to show its desktop",
                 lambda: self.run(["weston-debug", "scene-graph"], check=False, timeout=5),
                 lambda out: "background for output" in out)

        # weston follows the X pointer only once it has entered weston's
        # window: a pointer that starts inside it clicks where weston last
        # saw it. Hence a strip of X screen below the output, to enter from.
        self.xdotool("mousemove", 5, WAYLAND_SCREEN[1] + OUTSIDE // 2, "sleep", 0.1,
                     "mousemove", WAYLAND_SCREEN[0] // 2, WAYLAND_SCREEN[1] // 2)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        return self

    def run(self, argv, check=True, timeout=DEFAULT_WAIT, x=False):
        """Runs a short client: of the compositor (weston-debug), or with
        x=True of the X server under it (xdotool, import)."""
        argv = list(argv)
        if argv[0] == "weston-debug":
            # It streams until its connection closes: take one graph.
            argv = ["timeout", "-s", "INT", "3"] + argv
        done = subprocess.run(argv, env=self.x_env if x else self.env,
                              capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed ({done.returncode}): "
                             f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def views(self):
        return parse_scene_graph(self.run(["weston-debug", "scene-graph"], check=False))

    def xdotool(self, *args):
        self.run(["xdotool"] + [str(a) for a in args], x=True)

    def screenshot(self, target, path, frame=True):
        """Saves the screen ('root') or a view's rectangle as PNG; returns its size."""
        if target == "root":
            self.run(["import", "-window", "root", path], x=True)
        else:
            self.run(["import", "-window", "root", "-crop",
                      f"{target.width}x{target.height}+{target.x}+{target.y}", "+repage", path],
                     x=True)
        width, height = self.run(["identify", "-format", "%w %h", path]).split()
        return int(width), int(height)


class WaylandProgram(Program):
    """One instance of the program on the Wayland desktop: no X display in
    its environment and no platform forced, as in a Wayland session."""

    def __init__(self, desktop, argv, log_path, extra_env=None):
        self.desktop = desktop
        env = dict(desktop.env)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("DISPLAY", None)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(extra_env or {})
        self.log_path = log_path
        self.proc = spawn(argv, log_path, env=env)
        self._app = None

    def windows(self):
        """The program's mapped top-level views, topmost first."""
        if self.proc.poll() is not None:
            return []
        return [view for view in self.desktop.views() if view.pid == self.proc.pid]

    def window_titled(self, title, timeout=DEFAULT_WAIT):
        found = wait_for(f"one view titled {title!r} (PID {self.proc.pid})",
                         lambda: ([v for v in self.windows() if v.title == title], self.windows()),
                         lambda seen: len(seen[0]) == 1, timeout=timeout)
        return found[0][0]

    def no_window_titled(self, title, timeout=DEFAULT_WAIT):
        wait_for(f"no view titled {title!r}", self.windows,
                 lambda views: all(v.title != title for v in views), timeout=timeout)

    def stderr(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""


def script_arguments(description, add_arguments=None):
    """Reads what every end-to-end script is given: the built program and
    where its screenshots and logs go (made if need be), plus what
    add_arguments(parser) adds. Returns the options and the arguments left
    for unittest."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--screenshots", required=True, help="where PNGs and logs go")
    if add_arguments:
        add_arguments(parser)
    args, rest = parser.parse_known_args()
    if not os.access(args.program, os.X_OK):
        parser.error(f"not an executable: {args.program}")
    os.makedirs(args.screenshots, exist_ok=True)
    args.program = os.path.abspath(args.program)
    args.screenshots = os.path.abspath(args.screenshots)
    return args, rest


def run_tests(module_name, rest):
    """Runs the unittest cases of a script's module."""
    # The accessibility bindings warn about their own deprecated calls; our
    # own leaks should still show.
    warnings.simplefilter("default")
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    unittest.main(module=sys.modules[module_name], argv=[sys.argv[0]] + rest,
                  verbosity=2, warnings=False)
