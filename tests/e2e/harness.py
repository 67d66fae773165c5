"""A private desktop for driving the built program as a user does.

One driver for every desktop. A Desktop starts a private Xvfb and session
bus, and in them a window manager (X11Desktop: openbox, metacity, fluxbox)
or a Wayland compositor whose output is a window of that Xvfb (weston,
KWin, mutter), so that input always goes in as X input through xdotool and
screenshots are taken from the X screen. Each back end shows the program's
windows as Window snapshots (title, client and frame rectangles, modality)
and offers its own routes to minimise, maximise and close a window.
Program runs one instance of the program there and reads its accessibility
tree (AT-SPI).

Every wait polls with a bound, every process started here is ended by its
PID, and a failed wait says what it saw last.
"""

import argparse
import ctypes
import json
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
import urllib.parse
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


def holds_for(what, read, accept, duration):
    """Checks that accept(read()) holds on every look for `duration`
    seconds: what must not happen, given time to happen."""
    deadline = time.monotonic() + duration
    while True:
        seen = read()
        if not accept(seen):
            raise StepFailed(f"{what} no longer held: saw {seen!r}")
        if time.monotonic() >= deadline:
            return seen
        time.sleep(0.1)


# --- processes -----------------------------------------------------------------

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


def session_env(home, runtime):
    """The environment of a private session living in home."""
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_RUNTIME_DIR": runtime,
        "LANG": "C.UTF-8",
    }


def end_session(procs, home):
    """Ends what a session caused to start (services the buses activated,
    which this subreaper inherits), then the processes it started, last
    first, and removes its home."""
    started = {proc.pid for proc in procs}
    end_pids([pid for pid in descendants(os.getpid()) if pid not in started])
    for proc in reversed(procs):
        end_process(proc)
    procs.clear()
    if home:
        shutil.rmtree(home, ignore_errors=True)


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


# --- windows ---------------------------------------------------------------------

class Window:
    """A snapshot of one top-level window of the program, as the desktop
    shows it: rectangles are (x, y, width, height) on the screen; client
    is what the program draws in, frame includes the decoration. modal is
    None where the desktop does not tell."""

    def __init__(self, key, title, client, frame=None, modal=None, props=None):
        self.key, self.title, self.client = key, title, tuple(client)
        self.frame = tuple(frame) if frame else self.client
        self.modal = modal
        self.props = props or {}  # what the back end read besides

    def __repr__(self):
        x, y, w, h = self.client
        return f"<window {self.key} {self.title!r} {w}×{h} at {x},{y}>"

    @property
    def size(self):
        return self.client[2:]


# --- desktops -------------------------------------------------------------------

class Desktop:
    """A private Xvfb and session bus, and in them what a subclass starts.

    With screen_reader=True the accessibility bus says that a screen
    reader runs (org.a11y.Status IsEnabled), as on a desktop with Orca, and
    the program is not told to be accessible by any switch of its own."""

    name = "desktop"
    wayland = False
    screen = SCREEN

    def __init__(self, log_dir, screen_reader=False):
        self.log_dir = log_dir
        self.screen_reader = screen_reader
        self.procs = []
        self.env = None     # for the program and the session's clients
        self.x_env = None   # for X clients of the Xvfb (xdotool, import)
        self.home = None

    def _log(self, name):
        return os.path.join(self.log_dir, name + ".log")

    def start(self):
        become_subreaper()
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = tempfile.mkdtemp(prefix=f"kavlo-e2e-{self.name}-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        display = self._start_xvfb(*self.x_screen())
        env = session_env(self.home, runtime)
        if not self.wayland:
            # The accessibility bus that the session bus activates belongs
            # to the display it was started with.
            env["DISPLAY"] = display
        self.env = self._start_bus(env)
        self.x_env = dict(self.env, DISPLAY=display)
        self.start_shell()
        if self.screen_reader:
            self.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                      "--object-path", "/org/a11y/bus", "--method",
                      "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                      "IsEnabled", "<true>"])
        # The accessibility client library reads the bus address of this
        # process, so it may be loaded only now.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = display
        if self.wayland:
            os.environ["WAYLAND_DISPLAY"] = self.socket
        return self

    def x_screen(self):
        return self.screen

    def start_shell(self):
        raise NotImplementedError

    def _start_xvfb(self, width, height):
        """Starts Xvfb on a free display, which it names through a pipe."""
        read_end, write_end = os.pipe()
        self.procs.append(spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
            self._log("xvfb"), pass_fds=(write_end,)))
        os.close(write_end)
        try:
            return ":" + _read_line_from(read_end, "Xvfb to name its display")
        finally:
            os.close(read_end)

    def _start_bus(self, env):
        """Starts the session bus with env; returns env with its address."""
        read_end, write_end = os.pipe()
        self.procs.append(spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile",
             f"--print-address={write_end}"],
            self._log("dbus"), pass_fds=(write_end,), env=env))
        os.close(write_end)
        try:
            address = _read_line_from(read_end, "the session bus address")
        finally:
            os.close(read_end)
        return dict(env, DBUS_SESSION_BUS_ADDRESS=address)

    def start_process(self, name, argv, env=None):
        proc = spawn(argv, self._log(name), env=env or self.env)
        self.procs.append(proc)
        return proc

    def stop(self):
        end_session(self.procs, self.home)

    def run(self, argv, check=True, timeout=DEFAULT_WAIT, x=False):
        """Runs a short client of the session, or with x=True of the X
        server (xdotool, xprop, import); returns its standard output."""
        done = subprocess.run(argv, env=self.x_env if x else self.env,
                              capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed ({done.returncode}): "
                             f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    # --- input: X input into the Xvfb ---------------------------------------------

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args], x=True)

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", 80, button)

    def key(self, *keys):
        self.xdotool("key", "--delay", 20, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, "--", text)

    def focus(self, window, spot):
        """Gives the window the keyboard: a click at spot, an empty place of
        its client area."""
        self.click(window.client[0] + spot[0], window.client[1] + spot[1])

    def screenshot(self, path, rect=None):
        """Saves the screen, or a rectangle of it, as PNG; returns its size."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*rect), "+repage"] if rect else []
        self.run(["import", "-window", "root"] + crop + [path], x=True)
        width, height = self.run(["identify", "-format", "%w %h", path]).split()
        return int(width), int(height)

    # --- what a back end tells and does ----------------------------------------------

    def program_env(self):
        """The environment of the program under test."""
        env = dict(self.env)
        if not self.screen_reader:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env

    def windows(self, pid):
        """The program's visible top-level windows, topmost first where
        the desktop tells the stacking."""
        raise NotImplementedError

    def minimise_routes(self, window):
        """{name: action(window)}: every way this desktop gives a user to
        minimise the window."""
        return {}

    def maximise_routes(self, window):
        return {}

    def close(self, window):
        raise NotImplementedError

    def bring_back(self, key):
        """Brings a minimised window back as a taskbar would."""
        self.xdotool("windowactivate", key)


class X11Desktop(Desktop):
    """An X11 window manager on the Xvfb; the program is an X client."""

    def __init__(self, log_dir, window_manager="openbox", screen_reader=False):
        super().__init__(log_dir, screen_reader)
        self.name = window_manager

    def start_shell(self):
        argv = {"openbox": ["openbox", "--sm-disable"],
                "metacity": ["metacity", "--sm-disable", "--no-composite"],
                "fluxbox": ["fluxbox", "-rc", self._fluxbox_init()]}[self.name]
        self.start_process(self.name, argv, self.x_env)
        wait_for(f"{self.name} to manage the screen",
                 lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], x=True),
                 lambda out: "window id" in out)

    def _fluxbox_init(self):
        """fluxbox's settings: its remote commands on, for the window menu's
        own commands."""
        folder = os.path.join(self.home, ".fluxbox")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "init")
        with open(path, "w") as init:
            init.write("session.screen0.allowRemoteActions: true\n")
        return path

    def program_env(self):
        return dict(super().program_env(), QT_QPA_PLATFORM="xcb")

    def run(self, argv, check=True, timeout=DEFAULT_WAIT, x=True):
        return super().run(argv, check, timeout, x=True)

    def windows(self, pid):
        # xdotool says 1 when it finds none.
        out = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        found = []
        for wid in out.split():
            window = self.window(int(wid))
            if window is not None:
                found.append(window)
        return found

    def window(self, wid):
        """A snapshot of an X window, or None when it is not viewable."""
        info = self.run(["xwininfo", "-id", str(wid)], check=False)
        fields = dict(line.strip().partition(":")[::2] for line in info.splitlines())
        if fields.get("Map State", "").strip() != "IsViewable":
            return None
        client = tuple(int(fields[key]) for key in
                       ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        props = {}
        out = self.run(["xprop", "-id", str(wid), "-notype",
                        "_NET_FRAME_EXTENTS", "_NET_WM_STATE", "WM_TRANSIENT_FOR"],
                       check=False)
        for line in out.splitlines():
            name, sep, value = line.partition(" = ")
            if sep:
                props[name.strip()] = value.strip()
            elif ": window id # " in line:
                name, _, value = line.partition(": window id # ")
                props[name.strip()] = value.strip()
        title = self.xdotool("getwindowname", wid).rstrip("\n")
        left, right, top, bottom = (int(v) for v in
                                    props.get("_NET_FRAME_EXTENTS", "0, 0, 0, 0").split(","))
        x, y, w, h = client
        states = set(v.strip() for v in props.get("_NET_WM_STATE", "").split(",") if v)
        return Window(wid, title, client, (x - left, y - top, w + left + right, h + top + bottom),
                      "_NET_WM_STATE_MODAL" in states, dict(props, states=states))

    def focus(self, window, spot):
        """Asks the window manager to give the window the focus, and waits."""
        self.xdotool("windowactivate", window.key)
        wait_for(f"{window!r} to become the active window",
                 lambda: self.xdotool("getactivewindow").strip(),
                 lambda active: active == str(window.key), timeout=10)

    def close(self, window):
        """A close through the window manager (WM_DELETE_WINDOW)."""
        self.run(["wmctrl", "-i", "-c", hex(window.key)])

    def minimise_routes(self, window):
        # What a taskbar or pager does (an iconify request, ICCCM's
        # WM_CHANGE_STATE); every one of these window managers has one.
        return {"taskbar": lambda w: self.xdotool("windowminimize", w.key)}

    def maximise_routes(self, window):
        # A pager's or taskbar menu's request: a _NET_WM_STATE client message.
        routes = {"_NET_WM_STATE": lambda w: self.run(
            ["wmctrl", "-i", "-r", hex(w.key), "-b", "add,maximized_vert,maximized_horz"])}
        if self.name in ("openbox", "metacity"):
            routes["title double-click"] = self._double_click_title
        if self.name == "fluxbox":
            # The command that the window menu's Maximize item runs, on the
            # focused window.
            routes["window menu"] = lambda w: (
                self.focus(w, None), self.run(["fluxbox-remote", "Maximize"]))
        return routes

    def _double_click_title(self, window):
        x, y, w, _ = window.frame
        top = window.client[1] - y
        self.click(x + w // 3, y + top // 2, repeat=2)


# --- Wayland ------------------------------------------------------------------------
#
# The compositor runs as a window of a private Xvfb (weston's X11 back end,
# KWin's and mutter's nested modes), so that real X input (xdotool) reaches
# it as Wayland input. Its output fills the Xvfb screen at 0,0, above a strip
# of X screen to move the pointer in from: a compositor follows the X
# pointer only once it has entered its window.

WAYLAND_SCREEN = (1024, 768)
OUTSIDE = 32  # X screen below the compositor's output

# Qt's own title bar on Wayland ("bradient"): a 30-pixel title bar, a
# 3-pixel border, and three 18-pixel buttons at the right, 5 pixels apart,
# 8 pixels in from the border.
BRADIENT_MARGINS = (3, 30, 3, 3)  # left, top, right, bottom
BRADIENT_BUTTONS = {"close": 0, "maximise": 1, "minimise": 2}


def bradient_client(frame):
    x, y, w, h = frame
    left, top, right, bottom = BRADIENT_MARGINS
    return x + left, y + top, w - left - right, h - top - bottom


def bradient_button(frame, which):
    """Centre of a button of Qt's own title bar on the screen."""
    x, y, w, _ = frame
    right = x + w - BRADIENT_MARGINS[2]
    return right - 8 - 9 - BRADIENT_BUTTONS[which] * (18 + 5), y + BRADIENT_MARGINS[1] // 2


class WaylandDesktop(Desktop):
    """A Wayland compositor nested in the Xvfb. The program sees no X
    display and no forced platform, as in a Wayland session."""

    wayland = True
    screen = WAYLAND_SCREEN
    socket = "kavlo-e2e"

    def x_screen(self):
        return self.screen[0], self.screen[1] + OUTSIDE

    def start_shell(self):
        self.env["WAYLAND_DISPLAY"] = self.socket
        self.start_compositor()
        self.xdotool("mousemove", 5, self.screen[1] + OUTSIDE // 2, "sleep", 0.1,
                     "mousemove", self.screen[0] // 2, self.screen[1] // 2)

    def program_env(self):
        env = super().program_env()
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("DISPLAY", None)
        return env

    def _bradient_routes(self, kind):
        def press(window):
            self.click(*bradient_button(window.frame, kind))
        return {"Qt's title-bar button": press}


class WestonDesktop(WaylandDesktop):
    """weston (its X11 back end). Where its windows are, what they are
    called and whose they are is read from weston's scene graph, which only
    a compositor started with --debug gives out."""

    name = "weston"

    def start_compositor(self):
        # No input method: weston's own would put an on-screen keyboard over
        # the windows whenever a text field takes the focus. No panel
        # either: nothing to launch by a stray click.
        config = os.path.join(self.home, "weston.ini")
        with open(config, "w") as ini:
            ini.write("[input-method]\npath=\n[shell]\npanel-position=none\n")
        self.start_process("weston", [
            "weston", "--backend=x11-backend.so", "--use-pixman", "--debug", "--idle-time=0",
            f"--config={config}", f"--socket={self.socket}",
            f"--width={self.screen[0]}", f"--height={self.screen[1]}"], self.x_env)
        wait_for("weston to show its desktop", self.scene_graph,
                 lambda out: "background for output" in out)

    def scene_graph(self):
        # weston-debug streams until its connection closes: take one graph.
        return self.run(["timeout", "-s", "INT", "3", "weston-debug", "scene-graph"],
                        check=False)

    def windows(self, pid):
        return [view for view in parse_scene_graph(self.scene_graph()) if view.props["pid"] == pid]

    def minimise_routes(self, window):
        return self._bradient_routes("minimise")

    def maximise_routes(self, window):
        def double_click(w):
            self.click(w.frame[0] + 40, w.frame[1] + 15, repeat=2)
        return dict(self._bradient_routes("maximise"), **{"title double-click": double_click})

    def close(self, window):
        self.click(*bradient_button(window.frame, "close"))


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
            frame = (x1, y1, x2 - x1, y2 - y1)
            views.append(Window(int(head.group(2)), head.group(3), bradient_client(frame), frame,
                                props={"pid": int(head.group(1)), "app_id": head.group(4)}))
            head = None
    return views


class KWinDesktop(WaylandDesktop):
    """KWin (kwin_wayland, nested in the Xvfb). Its windows are read, and
    minimised and maximised as KWin's own commands do, through KWin's
    scripting interface on the session bus; a script's print() goes to
    KWin's log, where the reply is read back."""

    name = "kwin"
    scripts = 0  # scripts run so far

    def start_compositor(self):
        kwin = shutil.which("kwin_wayland")
        # The installed binary may carry a file capability that the kernel
        # refuses to a root process ("Operation not permitted"); a copy of it,
        # under the same name, has none.
        copy = os.path.join(self.home, "bin", "kwin_wayland")
        os.makedirs(os.path.dirname(copy))
        shutil.copy(kwin, copy)
        # QPainter compositing: the Xvfb has no GPU to spend GL on.
        env = dict(self.x_env, QT_LOGGING_RULES="kwin_scripting=true", KWIN_COMPOSE="Q")
        self.kwin_log = self._log("kwin")
        self.start_process("kwin", [
            copy, "--x11-display", env["DISPLAY"], "--socket", self.socket, "--no-lockscreen",
            "--no-global-shortcuts", "--no-kactivities",
            "--width", str(self.screen[0]), "--height", str(self.screen[1])], env)
        wait_for("KWin's scripting interface", lambda: self.script("print('up')"),
                 lambda out: out == ["up"], timeout=60)

    def script(self, body):
        """Runs a KWin script; returns the lines it printed."""
        self.scripts += 1
        mark = f"kavlo-{self.scripts}:"
        path = os.path.join(self.home, f"script-{self.scripts}.js")
        with open(path, "w") as js:
            # Sent in URI form: plain ASCII, whatever KWin's log quotes.
            js.write("function say(text) { print('%s' + encodeURIComponent(text)); }\n"
                     % mark + body.replace("print(", "say("))
        self.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                  "/Scripting", "--method", "org.kde.kwin.Scripting.loadScript", path,
                  f"kavlo{self.scripts}"])
        self.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                  "/Scripting", "--method", "org.kde.kwin.Scripting.start"])

        def said():
            with open(self.kwin_log, errors="replace") as log:
                return [urllib.parse.unquote(line.split(mark, 1)[1].strip().strip('"'))
                        for line in log if mark in line]
        return wait_for(f"KWin script {path} to print", said, bool, timeout=10)

    WINDOWS_JS = """
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var out = [];
for (var i = 0; i < list.length; i++) {
    var w = list[i];
    if (w.pid != %d) continue;
    var f = w.frameGeometry, c = w.clientGeometry || f;
    // KWin 6 without a decoration of its own asks the client to draw one:
    // its client rectangle is then the frame, Qt's title bar included.
    var own = w.clientGeometry !== undefined && !w.noBorder && c.x == f.x && c.y == f.y &&
              c.width == f.width && c.height == f.height;
    out.push({key: w.internalId.toString(), title: w.caption, minimised: w.minimized, own: own,
              frame: [f.x, f.y, f.width, f.height], client: [c.x, c.y, c.width, c.height]});
}
print(JSON.stringify(out));
"""

    def windows(self, pid):
        found = json.loads(self.script(self.WINDOWS_JS % pid)[0])
        shown = [w for w in found if not w["minimised"]]
        # Wayland's shell tells a compositor nothing of modality: KWin's
        # flag says nothing here.
        return [Window(w["key"], w["title"],
                       bradient_client(w["frame"]) if w["own"] else w["client"], w["frame"])
                for w in shown]

    def _command(self, js):
        def act(window):
            self.script("""
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; i++)
    if (list[i].internalId.toString() == "%s") { var w = list[i]; %s }
print('done');
""" % (window.key, js))
        return act

    def minimise_routes(self, window):
        return {"KWin's minimise": self._command("w.minimized = true;")}

    def maximise_routes(self, window):
        return {"KWin's maximise": self._command("w.setMaximize(true, true);")}

    def close(self, window):
        self._command("w.closeWindow();")(window)

    def bring_back(self, key):
        # KWin 6 names the active window activeWindow, KWin 5 activeClient.
        self._command("w.minimized = false; if ('activeWindow' in workspace) "
                      "workspace.activeWindow = w; else workspace.activeClient = w;")(
                          Window(key, None, (0, 0, 0, 0)))


class MutterDesktop(WaylandDesktop):
    """mutter (nested, Wayland only) on the session bus it needs. mutter
    tells no client where windows are, so every new window is placed in
    the middle of the screen (mutter's own setting, through GSettings' key
    file store), and the program's shown windows and their sizes are read
    from its accessibility tree. Whether a dialog is really on the screen
    shows when it is used: a click on its button lands on it or not."""

    name = "mutter"
    places = {}  # (window, size): frame, as the last look found them

    def start_compositor(self):
        settings = os.path.join(self.home, "config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            keyfile.write("[org/gnome/mutter]\ncenter-new-windows=true\n")
        env = dict(self.x_env, GSETTINGS_BACKEND="keyfile",
                   MUTTER_DEBUG_DUMMY_MODE_SPECS="{}x{}".format(*self.screen))
        self.start_process("mutter", ["mutter", "--nested", "--wayland", "--no-x11",
                                      "--wayland-display", self.socket], env)
        wait_for("mutter's socket", lambda: os.path.exists(
            os.path.join(self.env["XDG_RUNTIME_DIR"], self.socket)), bool, timeout=60)

    def program_env(self):
        # Qt 6.8 draws GNOME's own title bars (adwaita) when it is told that
        # the desktop is GNOME; unset, both Qt 6.4 and 6.8 draw bradient,
        # whose buttons the routes know.
        env = super().program_env()
        env.pop("XDG_CURRENT_DESKTOP", None)
        return env

    def windows(self, pid):
        import pyatspi
        app = _application(pid)
        found = []
        for top in (app or []):
            if top is None or not top.getState().contains(pyatspi.STATE_SHOWING):
                continue
            box = top.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            left, top_margin, right, bottom = BRADIENT_MARGINS
            size = (box.width + left + right, box.height + top_margin + bottom)
            frame = self.places.get((top.path, size)) or self._place(size)
            if frame[:2] == (0, 0):
                self.places[(top.path, size)] = frame
            found.append(Window(top.path, top.name, bradient_client(frame), frame))
        # A window shown again may be placed anew.
        self.places = {key: frame for key, frame in self.places.items()
                       if key in {(w.key, w.frame[2:]) for w in found}}
        return found

    def _place(self, size):
        """The frame of a window of this size: in the middle of the screen,
        or, where mutter shows a window again, at the top left corner;
        which of them is told by a screenshot, where Qt's title bar shows
        its close button (a cross darker than both its sides)."""
        width, height = size
        places = [((self.screen[0] - width) // 2, (self.screen[1] - height) // 2), (0, 0)]
        probes = []
        for x, y in places:
            cx, cy = bradient_button((x, y, width, height), "close")
            probes += [(cx, cy), (cx - 11, cy), (cx + 12, cy)]
        path = os.path.join(self.home, "probe.png")
        self.run(["import", "-window", "root", path], x=True)
        out = self.run(["convert", path, "-format",
                        " ".join(f"%[fx:int(255*p{{{x},{y}}}.intensity)]" for x, y in probes),
                        "info:"])
        levels = [int(v) for v in out.split()]
        for number, (x, y) in enumerate(places):
            cross, before, after = levels[3 * number:3 * number + 3]
            if cross + 60 < min(before, after):  # dimmer on an inactive window
                return x, y, width, height
        return places[0] + size  # covered: where mutter put it first

    def minimise_routes(self, window):
        # Qt's own button, and mutter's key (Super+H).
        return dict(self._bradient_routes("minimise"), **{
            "mutter's key": lambda w: (self.focus(w, (10, 10)), self.key("super+h"))})

    def maximise_routes(self, window):
        def double_click(w):
            self.click(w.frame[0] + 40, w.frame[1] + 15, repeat=2)
        return dict(self._bradient_routes("maximise"), **{
            "title double-click": double_click,
            "mutter's key": lambda w: (self.focus(w, (10, 10)), self.key("super+Up"))})

    def close(self, window):
        self.click(*bradient_button(window.frame, "close"))


def _application(pid):
    """The AT-SPI application node of a process, or None."""
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
        except Exception:
            continue
    return None


DESKTOPS = {
    "openbox": lambda logs, **kw: X11Desktop(logs, "openbox", **kw),
    "metacity": lambda logs, **kw: X11Desktop(logs, "metacity", **kw),
    "fluxbox": lambda logs, **kw: X11Desktop(logs, "fluxbox", **kw),
    "weston": WestonDesktop,
    "kwin": KWinDesktop,
    "mutter": MutterDesktop,
}


# --- the program -------------------------------------------------------------------

class Program:
    """One running instance of the program under test on a desktop."""

    def __init__(self, desktop, argv, log_path, extra_env=None):
        self.desktop = desktop
        env = desktop.program_env()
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

    def alive(self):
        if self.proc.poll() is not None:
            raise Hopeless(f"the program ended with {self.proc.returncode}:\n"
                           + self.stderr())

    def stderr(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def stderr_tail(self, lines=20):
        return "".join(self.stderr().splitlines(True)[-lines:])

    # --- windows -----------------------------------------------------------

    def windows(self):
        """The program's visible top-level windows."""
        self.alive()
        return self.desktop.windows(self.proc.pid)

    def window_titled(self, title, timeout=DEFAULT_WAIT, besides=()):
        """Waits for exactly one visible window with this exact title, other
        than the windows whose keys are in besides."""
        found = wait_for(f"one window titled {title!r} (PID {self.proc.pid})",
                         lambda: ([w for w in self.windows()
                                   if w.title == title and w.key not in besides],
                                  self.windows()),
                         lambda seen: len(seen[0]) == 1, timeout=timeout)
        return found[0][0]

    def window(self, key):
        """The visible window with this key now, or StepFailed."""
        for window in self.windows():
            if window.key == key:
                return window
        raise StepFailed(f"no visible window {key}; the program's: {self.windows()}")

    def no_window_titled(self, title, timeout=DEFAULT_WAIT, besides=()):
        wait_for(f"no visible window titled {title!r}", self.windows,
                 lambda ws: all(w.title != title or w.key in besides for w in ws),
                 timeout=timeout)

    # --- the accessibility tree ----------------------------------------------

    def app(self, timeout=DEFAULT_WAIT):
        """The program's node in the AT-SPI tree, found by its PID."""
        import pyatspi

        def find():
            self.alive()
            names = []
            for app in pyatspi.Registry.getDesktop(0):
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

    def top_levels(self):
        """The program's top-level accessibles (its windows)."""
        return [child for child in self.app() if child is not None]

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

    def find_one(self, role, name, window=None):
        hits = self.find(role, name, window)
        if len(hits) != 1:
            raise StepFailed(f"{len(hits)} accessibles {role} named {name!r}"
                             + (f" in {window!r}" if window else ""))
        return hits[0]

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


def extents(node, window=None):
    """(x, y, width, height) of an accessible, relative to the client area
    of window if given. On Wayland no client knows where its windows are,
    so Qt gives the place within the window there."""
    import pyatspi
    wayland = "WAYLAND_DISPLAY" in os.environ
    box = node.queryComponent().getExtents(
        pyatspi.WINDOW_COORDS if wayland else pyatspi.DESKTOP_COORDS)
    if window is None or wayland:
        return box.x, box.y, box.width, box.height
    return box.x - window.client[0], box.y - window.client[1], box.width, box.height


def has_state(node, name):
    """Whether an accessible has the state of this pyatspi constant name."""
    import pyatspi
    return node.getState().contains(getattr(pyatspi, name))


# --- scripts ------------------------------------------------------------------------

def script_arguments(description, add_arguments=None):
    """Reads what every end-to-end script is given: the built program and
    where its screenshots and logs go (made if need be), plus what
    add_arguments(parser) adds. Returns the options and the arguments left
    for unittest."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--screenshots", required=True, help="where PNGs and logs go")
    parser.add_argument("--desktop", default="openbox", choices=sorted(DESKTOPS),
                        help="the window manager or compositor to run on")
    parser.add_argument("--screen-reader", action="store_true",
                        help="tell the program through the accessibility bus, as a "
                             "screen reader's desktop does, instead of by its own switch")
    if add_arguments:
        add_arguments(parser)
    args, rest = parser.parse_known_args()
    if not os.access(args.program, os.X_OK):
        parser.error(f"not an executable: {args.program}")
    os.makedirs(args.screenshots, exist_ok=True)
    args.program = os.path.abspath(args.program)
    args.screenshots = os.path.abspath(args.screenshots)
    return args, rest


def make_desktop(args):
    return DESKTOPS[args.desktop](os.path.join(args.screenshots, "logs"),
                                  screen_reader=args.screen_reader)


def run_tests(module_name, rest):
    """Runs the unittest cases of a script's module."""
    # The accessibility bindings warn about their own deprecated calls; our
    # own leaks should still show.
    warnings.simplefilter("default")
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    warnings.filterwarnings("ignore", category=ImportWarning)
    unittest.main(module=sys.modules[module_name], argv=[sys.argv[0]] + rest,
                  verbosity=2, warnings=False)
