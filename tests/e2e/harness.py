"""A private desktop for driving the built program as a user does: a
Desktop (a window manager on an Xvfb, or a Wayland compositor shown in one,
so that input always goes in through xdotool) and a Program on it, read
through its windows and its accessibility tree (AT-SPI). Every wait polls
with a bound, every process started here is ended by its PID, and a failed
wait says what it saw last."""

import argparse
import contextlib
import ctypes
import json
import os
import pwd
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import warnings

from texts import LABEL

DEFAULT_WAIT = 20.0   # seconds; generous for a loaded two-core CI machine
SCREEN = (1600, 1200)  # room for the window at twice its size


class StepFailed(AssertionError):
    pass


class Hopeless(StepFailed):
    """A failure that no waiting mends (the program has ended)."""


def wait_for(what, read, accept, timeout=DEFAULT_WAIT, interval=0.1):
    """Polls read() until accept(value) holds; returns the value. A read that
    fails is retried; a timeout says what was awaited and what was seen."""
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
    """Checks that accept(read()) holds on every look for `duration` seconds."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not accept(seen := read()):
            raise StepFailed(f"{what} no longer held: saw {seen!r}")
        time.sleep(0.1)


def settles(what, read, accept, duration, timeout=DEFAULT_WAIT):
    """Waits until accept(read()) has held on every look for `duration`
    seconds on end; what comes and goes before does not count."""
    since = []

    def look():
        try:
            return read()
        except Exception:
            since.clear()
            raise

    def steady(seen):
        if not accept(seen):
            since.clear()
            return False
        since[:] = since or [time.monotonic()]
        return time.monotonic() - since[0] >= duration
    return wait_for(f"{what}, {duration:g} s on end", look, steady, timeout + duration)


def whole_lines(path):
    """The lines of a compositor's log so far, but for one it is still
    writing: a line cut short would be misread ("443x27" for a size)."""
    with open(path, errors="replace") as log:
        yield from (line for line in log if line.endswith("\n"))


def end_process(proc, grace=5.0):
    """Ends a process started by Popen, by its PID: SIGTERM, then SIGKILL."""
    if proc is not None and proc.poll() is None:
        end_pids([proc.pid], grace)
        proc.poll()


def _parent(pid):
    """The parent PID of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def descendants(pid):
    """PIDs of every process below pid, deepest first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            children.setdefault(_parent(int(entry)), []).append(int(entry))
    found, level = [], children.get(pid, [])
    while level:
        found[:0] = level
        level = [grandchild for child in level for grandchild in children.get(child, [])]
    return found


def become_subreaper():
    """Makes processes orphaned below this one its children, to be reaped
    here instead of staying zombies under an init that does not reap."""
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


def end_pids(pids, grace=5.0):
    """Ends processes, each by its PID, in turn: SIGTERM, then SIGKILL. A
    zombie whose parent does not reap it is left."""
    for pid in pids:
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while (parent := _parent(pid)) and time.monotonic() < deadline:
                if parent == os.getpid():
                    with contextlib.suppress(ChildProcessError):
                        os.waitpid(pid, os.WNOHANG)
                time.sleep(0.05)
            if not parent:
                break


def session_env(home, runtime):
    """The environment of a private session living in home."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
            "XDG_RUNTIME_DIR": runtime, **{f"XDG_{kind.upper()}_HOME": os.path.join(home, kind)
                                           for kind in ("config", "cache", "data")}}


def end_session(procs, home):
    """Ends what a session caused to start (services the buses activated),
    then the processes it started, last first, and removes its home."""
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


class Shot:
    """A picture of the X screen in xwd's format (a true-colour one, as
    Xvfb's), read a pixel at a time."""

    def __init__(self, data):
        self.data = data
        (header, _, _, _, self.width, self.height, _, order, _, _, _, bits, self.line, _,
         *self.masks, _, _, colours) = struct.unpack(">20I", data[:80])
        if bits not in (24, 32):
            raise StepFailed(f"a screen of {bits} bits a pixel")
        self.start, self.size = header + 12 * colours, bits // 8
        self.order = "little" if order == 0 else "big"

    def intensity(self, x, y):
        """The pixel's luma, 0 to 255, as ImageMagick's (Rec. 709) has it;
        beyond the screen's edge, the edge's, as in ImageMagick."""
        x, y = min(max(x, 0), self.width - 1), min(max(y, 0), self.height - 1)
        at = self.start + y * self.line + x * self.size
        pixel = int.from_bytes(self.data[at:at + self.size], self.order)
        red, green, blue = ((pixel & mask) * 255 // mask for mask in self.masks)
        return int(0.212656 * red + 0.715158 * green + 0.072186 * blue)


class Window:
    """A top-level window of the program as the desktop shows it: client (what
    the program draws in) and frame (with the decoration) are (x, y, width,
    height) on the screen; modal is None where the desktop does not tell."""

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


# Every desktop to run on, by name: each class below that has a name of its
# own. CMake registers their checks from this (harness.py --list-desktops).
DESKTOPS = {}
REFERENCE = "openbox"  # where every scenario runs, and the other scripts


class Desktop:
    """A private Xvfb and session bus, and in them what a subclass starts
    (start_shell). A subclass tells the program's visible windows (windows),
    closes one (close) and gives every way it offers a user to minimise or
    maximise one ({name: action(window)} from *_routes). With screen_reader
    the accessibility bus says that a screen reader runs, as with Orca, and
    the program is not told to be accessible by any switch of its own.

    A desktop to run on declares, in its own class: its name; its family
    (the scenarios each family gets: "x11" and "wayland" for windowed
    desktops, "kiosk", "tiling"); the programs it needs besides those of
    its bases (an absolute path names a file); the script run on it and
    that script's time limit in seconds on an idle two-core machine; the
    user its shell runs as where this runs as root (None: root); whether
    its check runs by default; its check's name, if not
    e2e_kavlotrimesk_<name>."""

    name = None
    family = None
    needs = ("Xvfb", "dbus-daemon", "gdbus", "xdotool", "xwininfo", "xprop", "xclip", "xwd",
             "convert")
    test_script = "test_kavlotrimesk.py"
    time_limit = 300
    user = None
    default = True
    wayland = False
    screen = SCREEN
    below = 0  # X screen below the desktop's own
    small = False  # a screen smaller than the form: the window takes what fits
    key_delay, type_delay = 20, 40  # milliseconds between xdotool's keys

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        if "name" in cls.__dict__:
            DESKTOPS[cls.name] = cls

    @classmethod
    def declaration(cls):
        """What CMake reads of the desktop: the programs it needs beyond
        every desktop's, and the check that runs on it."""
        needs = [need for base in reversed(cls.__mro__) if base is not Desktop
                 for need in base.__dict__.get("needs", ())]
        return {"name": cls.name, "family": cls.family, "needs": list(dict.fromkeys(needs)),
                "script": cls.test_script, "time_limit": cls.time_limit, "user": cls.user,
                "default": cls.default,
                "check": cls.__dict__.get("check") or f"e2e_kavlotrimesk_{cls.name}"}

    def __init__(self, log_dir, screen_reader=False):
        self.log_dir, self.screen_reader, self.procs = log_dir, screen_reader, []
        # env for the program and the session's clients, x_env for X clients
        # of the Xvfb (xdotool, import)
        self.env = self.x_env = self.home = None

    def _log(self, name):
        return os.path.join(self.log_dir, name + ".log")

    def start(self):
        """Starts the session; one that fails half way is ended again, so that
        nothing of it stays behind."""
        try:
            return self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        become_subreaper()
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = tempfile.mkdtemp(prefix=f"kavlo-e2e-{self.name}-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        display = ":" + self._start_telling("xvfb", [
            "Xvfb", "-screen", "0", f"{self.screen[0]}x{self.screen[1] + self.below}x24",
            "-nolisten", "tcp", "-noreset", "-displayfd", ""], "Xvfb to name its display")
        env = session_env(self.home, runtime)
        if not self.wayland:
            # The accessibility bus that the session bus activates belongs
            # to the display it was started with.
            env["DISPLAY"] = display
        self.env = self._start_bus(env)
        self.x_env = dict(self.env, DISPLAY=display)
        if self.screen_reader:
            # As a desktop does when its screen reader starts; the bus that
            # answers is started on demand, so its first call may fail.
            for prop in ("IsEnabled", "ScreenReaderEnabled"):
                wait_for(f"org.a11y.Status {prop} set", lambda: self.run([
                    "gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                    "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Set",
                    "org.a11y.Status", prop, "<true>"]), lambda said: True)
        self.start_shell()
        # The accessibility client library reads the bus address of this
        # process, so it may be loaded only now.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = display
        if self.wayland:
            os.environ["WAYLAND_DISPLAY"] = self.socket
        return self

    def _start_telling(self, name, argv, what, env=None):
        """Starts a server that writes one line (its display, its address)
        to the pipe whose descriptor ends argv; returns the line."""
        read_end, write_end = os.pipe()
        self.procs.append(spawn(argv[:-1] + [argv[-1] + str(write_end)], self._log(name),
                                pass_fds=(write_end,), env=env))
        os.close(write_end)
        try:
            return _read_line_from(read_end, what)
        finally:
            os.close(read_end)

    def _start_bus(self, env):
        """Starts the session bus with env; returns env with its address."""
        return dict(env, DBUS_SESSION_BUS_ADDRESS=self._start_telling("dbus", [
            "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address="],
            "the session bus address", env))

    def write(self, name, text):
        """Writes a file into the session's home; returns its path."""
        path = os.path.join(self.home, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
        return path

    def start_process(self, name, argv, env=None):
        self.procs.append(spawn(argv, self._log(name), env=env or self.env))

    def stop(self):
        end_session(self.procs, self.home)

    def run(self, argv, check=True, timeout=DEFAULT_WAIT, x=False, data=None):
        """Runs a short client of the session (x: of the X server); its output
        as text, or as bytes where it is given data (bytes) to read."""
        done = subprocess.run(argv, env=self.x_env if x else self.env, input=data,
                              capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed ({done.returncode}): "
                             f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout if data is not None else done.stdout.decode("utf-8", errors="replace")

    def xdotool(self, *args):
        return self.run(["xdotool"] + [str(a) for a in args], x=True)

    def click(self, x, y, button=1, repeat=1):
        # The pointer rests on its target a moment before the press, as a
        # hand's does: Debian 13's weston let the first press of a new
        # session pass unseen when it came within a few milliseconds of the
        # pointer's arrival.
        self.xdotool("mousemove", x, y, "sleep", "0.1",
                     "click", "--repeat", repeat, "--delay", 80, button)

    def key(self, *keys):
        self.xdotool("key", "--delay", self.key_delay, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", self.type_delay, "--", text)

    def focus(self, window, spot):
        """Gives the window the keyboard: a click at spot of its client area."""
        self.click(window.client[0] + spot[0], window.client[1] + spot[1])

    def bring_back(self, key):
        """Brings a minimised window back as a taskbar would."""
        self.xdotool("windowactivate", key)

    def grab(self):
        """The X screen now. xwd reads it in one request; ImageMagick's
        import takes seconds over a nested compositor's window."""
        return Shot(self.run(["xwd", "-root", "-silent"], x=True, data=b""))  # bytes out

    def screenshot(self, path, rect=None):
        """Saves the screen, or a rectangle of it, as PNG; returns its size."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*rect), "+repage"] if rect else []
        png = self.run(["convert", "xwd:-"] + crop + ["png:-"], data=self.grab().data)
        with open(path, "wb") as file:
            file.write(png)
        return struct.unpack(">II", png[16:24])  # the PNG header's width and height

    def program_env(self):
        """The environment of the program under test."""
        env = dict(self.env)
        if not self.screen_reader:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return env


class X11Desktop(Desktop):
    """An X11 window manager on the Xvfb; the program is an X client. A
    subclass gives the window manager's command line (window_manager)."""

    needs = ("wmctrl",)
    title_maximises = False  # a double click on a title bar maximises

    def start_shell(self):
        self.start_process(self.name, self.window_manager(), self.x_env)
        wait_for(f"{self.name} to manage the screen",
                 lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], x=True),
                 lambda out: "window id" in out)

    def program_env(self):
        return dict(super().program_env(), QT_QPA_PLATFORM="xcb")

    def run(self, argv, check=True, timeout=DEFAULT_WAIT, x=True, data=None):
        return super().run(argv, check, timeout, True, data)

    def windows(self, pid):
        # xdotool says 1 when it finds none.
        out = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        return [w for w in map(self.window, map(int, out.split())) if w]

    def window(self, wid):
        """A snapshot of an X window, or None when it is not viewable."""
        info = dict(line.strip().partition(":")[::2] for line in
                    self.run(["xwininfo", "-id", str(wid)], check=False).splitlines())
        if info.get("Map State", "").strip() != "IsViewable":
            return None
        x, y, w, h = (int(info[key]) for key in ("Absolute upper-left X",
                                                 "Absolute upper-left Y", "Width", "Height"))
        props = dict(re.findall(r"^(\w+)(?: = |: window id # )(.*)$", self.run(
            ["xprop", "-id", str(wid), "-notype", "_NET_FRAME_EXTENTS", "_NET_WM_STATE",
             "WM_TRANSIENT_FOR"], check=False), re.M))
        left, right, top, bottom = (int(v) for v in
                                    props.get("_NET_FRAME_EXTENTS", "0, 0, 0, 0").split(","))
        return Window(wid, self.xdotool("getwindowname", wid).rstrip("\n"), (x, y, w, h),
                      (x - left, y - top, w + left + right, h + top + bottom),
                      "_NET_WM_STATE_MODAL" in props.get("_NET_WM_STATE", ""), props)

    def focus(self, window, spot):
        """Asks the window manager to give the window the focus, and waits."""
        self.xdotool("windowactivate", window.key)
        wait_for(f"{window!r} to become the active window",
                 lambda: self.xdotool("getactivewindow").strip(),
                 lambda active: active == str(window.key), timeout=10)

    def close(self, window):
        """A close through the window manager (WM_DELETE_WINDOW)."""
        self.run(["wmctrl", "-i", "-c", hex(window.key)])

    def unmap_routes(self, window):
        # What a script or a pager may do behind the window manager's back.
        return {"xdotool windowunmap": lambda w: self.xdotool("windowunmap", w.key)}

    def minimise_routes(self, window):
        # What a taskbar or pager does (an iconify request, ICCCM's
        # WM_CHANGE_STATE); every one of these window managers has one.
        return {"taskbar": lambda w: self.xdotool("windowminimize", w.key)}

    def maximise_routes(self, window):
        # A pager's or taskbar menu's request: a _NET_WM_STATE client message.
        routes = {"_NET_WM_STATE": lambda w: self.run(
            ["wmctrl", "-i", "-r", hex(w.key), "-b", "add,maximized_vert,maximized_horz"])}
        if self.title_maximises:
            routes["title double-click"] = lambda w: self.click(
                w.frame[0] + w.frame[2] // 3, (w.frame[1] + w.client[1]) // 2, repeat=2)
        return routes


class OpenboxDesktop(X11Desktop):
    name, family, needs, check = "openbox", "x11", ("openbox",), "e2e_kavlotrimesk"
    title_maximises = True

    def window_manager(self):
        return ["openbox", "--sm-disable"]


class MetacityDesktop(X11Desktop):
    name, family, needs = "metacity", "x11", ("metacity",)
    title_maximises = True

    def window_manager(self):
        return ["metacity", "--sm-disable", "--no-composite"]


class FluxboxDesktop(X11Desktop):
    name, family, needs = "fluxbox", "x11", ("fluxbox", "fluxbox-remote")

    def window_manager(self):
        # Its remote commands on, for the window menu's own. Its style's
        # wallpaper off: fluxbox sets it through fbsetbg, which on a busy
        # machine may fail with an xmessage that takes the keyboard.
        overlay = self.write(".fluxbox/overlay", "background: none\n")
        return ["fluxbox", "-rc", self.write(".fluxbox/init", (
            "session.screen0.allowRemoteActions: true\n"
            f"session.styleOverlay: {overlay}\n"))]

    def maximise_routes(self, window):
        # The window menu's Maximize command, on the focused window.
        return dict(super().maximise_routes(window), **{"window menu": lambda w: (
            self.focus(w, None), self.run(["fluxbox-remote", "Maximize"]))})


def tree_nodes(tree):
    """Every container of an i3 or sway layout tree, floating ones included."""
    for node in tree.get("nodes", []) + tree.get("floating_nodes", []):
        yield node
        yield from tree_nodes(node)


def rect(box):
    return box["x"], box["y"], box["width"], box["height"]


# A tiling window manager's own decoration: a title bar and a thin border,
# drawn in Liberation Sans, the font the program uses too.
TILING_CONFIG = """\
font pango:Liberation Sans 8
default_border normal 2
default_floating_border normal 2
# Only xdotool moves the pointer; it must not take the focus along.
focus_follows_mouse no
mouse_warping none
"""


class Tiling:
    """What i3 and sway offer a user alike, each a command of theirs on one
    window (self.command): no minimise, but a scratchpad that hides a
    window; no maximise, but fullscreen; a close (kill) that asks the
    program to close the window."""

    def close(self, window):
        self.command(window, "kill")

    def minimise_routes(self, window):
        return {"scratchpad": lambda w: self.command(w, "move scratchpad")}

    scratchpad_routes = minimise_routes

    def maximise_routes(self, window):
        return {"fullscreen": lambda w: self.command(w, "fullscreen toggle")}


class I3Desktop(Tiling, X11Desktop):
    """i3, a tiling window manager, on the Xvfb: a window gets the size of
    its tile, whatever its size limits; dialogs float. Its windows are read
    as on the other X11 window managers, and the tile each should fill from
    i3's layout tree."""

    name, family, needs = "i3", "tiling", ("i3", "i3-msg", "xlogo")

    def window_manager(self):
        # No bar, and a valid file, so that no i3-nagbar opens either;
        # windows opened through xdotool's activation take the focus.
        return ["i3", "-c", self.write(".config/i3/config", "# i3 config file (v4)\n"
                                       + TILING_CONFIG + "focus_on_window_activation focus\n")]

    def msg(self, *args):
        return self.run(["i3-msg", *args])

    def command(self, window, command):
        """An i3 command on one window, as a key binding would run it."""
        replies = json.loads(self.msg(f"[id={window.key}] {command}"))
        if not all(reply.get("success") for reply in replies):
            raise StepFailed(f"i3 refused {command!r} on {window!r}: {replies}")

    def frames(self):
        """{X window id: (its frame, the client area i3 gives it)} on the
        screen; i3 tells X clients nothing of its frames."""
        return {node["window"]: (rect(node["rect"]), tuple(
                    a + b for a, b in zip(rect(node["rect"])[:2], rect(node["window_rect"])[:2]))
                    + rect(node["window_rect"])[2:])
                for node in tree_nodes(json.loads(self.msg("-t", "get_tree")))
                if node.get("window")}

    def windows(self, pid):
        found = super().windows(pid)
        frames = self.frames() if found else {}
        for window in found:
            window.frame, window.props["tile"] = frames.get(window.key, (window.client, None))
        return found

    def open_beside(self, window, name):
        """Starts another X client, xlogo, in a tile split off the window's
        own across; returns its process."""
        before = set(self.frames())
        self.command(window, "focus, split h")
        proc = spawn(["xlogo"], self._log(name), env=self.x_env)
        wait_for(f"i3 to tile {name}", lambda: set(self.frames()) - before, bool)
        return proc


# A compositor runs as a window of the Xvfb (weston's X11 back end, KWin's
# and mutter's nested modes), so that X input (xdotool) reaches it as Wayland
# input. Its output fills the X screen at 0,0, above a strip to move the
# pointer in from: a compositor follows the pointer only once it entered.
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
    below = OUTSIDE
    socket = "kavlo-e2e"

    def start_shell(self):
        self.env["WAYLAND_DISPLAY"] = self.socket
        self.start_compositor()
        self.xdotool("mousemove", 5, self.screen[1] + OUTSIDE // 2, "sleep", 0.1,
                     "mousemove", self.screen[0] // 2, self.screen[1] // 2)

    # Qt's own title bar, where the compositor draws none (weston, mutter).
    def _press(self, button):
        return lambda window: self.click(*bradient_button(window.frame, button))

    def minimise_routes(self, window):
        return {"Qt's title-bar button": self._press("minimise")}

    def maximise_routes(self, window):
        return {"Qt's title-bar button": self._press("maximise"), "title double-click":
                lambda w: self.click(w.frame[0] + 40, w.frame[1] + 15, repeat=2)}

    def close(self, window):
        self._press("close")(window)

    def wlroots_session(self, name):
        """A runtime folder of its own for a wlroots compositor, the command
        prefix that runs it as the desktop's user where this runs as root,
        and its environment: wlroots' X11 back end, whose output is 1024×768,
        the screen here."""
        runtime = os.path.join(self.home, name)
        os.mkdir(runtime, 0o700)
        drop = []
        if self.user is not None and os.geteuid() == 0:
            user = pwd.getpwnam(self.user)
            drop = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                    "--clear-groups"]
            os.chown(runtime, user.pw_uid, user.pw_gid)
            os.chmod(self.home, 0o711)  # for the compositor to reach its files
        return runtime, drop, dict(
            PATH=self.env["PATH"], HOME=runtime, XDG_RUNTIME_DIR=runtime,
            DISPLAY=self.x_env["DISPLAY"], WLR_BACKENDS="x11", WLR_RENDERER="pixman")

    def showing_close_button(self, shot, frames):
        """Those frames (x, y, width, height) at which the screenshot shows
        Qt's title-bar close button: a cross darker than both its sides."""
        # Each side of the cross, and nine points across it (give or take).
        probes = [(x + dx, y) for x, y in (bradient_button(f, "close") for f in frames)
                  for dx in (-11, 12, *range(-4, 5))]
        levels = [shot.intensity(x, y) for x, y in probes]
        return [f for n, f in enumerate(frames)
                if min(levels[11 * n + 2:11 * n + 11]) + 30 < min(levels[11 * n:11 * n + 2])]


class WestonDesktop(WaylandDesktop):
    """weston (its X11 back end). Its windows are read from its scene graph,
    which only a weston started with --debug gives out."""

    name, family, needs = "weston", "wayland", ("weston", "weston-debug")

    def start_compositor(self):
        # No input method: weston's own would put an on-screen keyboard over
        # the windows whenever a text field takes the focus. No panel
        # either: nothing to launch by a stray click.
        config = self.write("weston.ini", "[input-method]\npath=\n[shell]\npanel-position=none\n")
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

    # A top-level view and, before the next view, its place. weston lists
    # no minimised views.
    _VIEW = re.compile(r"View \d+ \(role xdg_toplevel, PID (\d+), surface ID (\d+), "
                       r"top-level window '(.*)' of (.*), 0x[0-9a-f]+\):\n(?:(?!\s*View ).*\n)*?"
                       r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")

    def windows(self, pid):
        found = []
        for view in self._VIEW.finditer(self.scene_graph()):
            x1, y1, x2, y2 = (int(v) for v in view.groups()[4:])
            frame = (x1, y1, x2 - x1, y2 - y1)
            if int(view[1]) == pid:
                found.append(Window(int(view[2]), view[3], bradient_client(frame), frame,
                                    props={"app_id": view[4]}))
        return found


class KWinDesktop(WaylandDesktop):
    """KWin (kwin_wayland, nested in the Xvfb). Its windows are read, and
    minimised and maximised as KWin's own commands do, through KWin's
    scripting interface on the session bus; a script's print() goes to
    KWin's log, where the reply is read back."""

    name, family, needs = "kwin", "wayland", ("kwin_wayland",)
    time_limit = 600  # each look at the windows is a KWin script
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
        # Sent in URI form: plain ASCII, whatever KWin's log quotes.
        path = self.write(f"script-{self.scripts}.js", "function say(text) { print('%s' + "
                          "encodeURIComponent(text)); }\n" % mark + body.replace("print(", "say("))
        for method, *args in (("loadScript", path, f"kavlo{self.scripts}"), ("start",)):
            self.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                      "/Scripting", "--method", "org.kde.kwin.Scripting." + method, *args])

        def said():
            return [urllib.parse.unquote(line.split(mark, 1)[1].strip().strip('"'))
                    for line in whole_lines(self.kwin_log) if mark in line]
        return wait_for(f"KWin script {path} to print", said, bool, timeout=10)

    # The program's windows, and a command on one of them (by its id).
    EACH_JS = """
var list = workspace.windowList ? workspace.windowList() : workspace.clientList();
var out = [];
for (var i = 0; i < list.length; i++) {
    var w = list[i];
    if (%s) { %s }
}
print(JSON.stringify(out));
"""

    def windows(self, pid):
        found = json.loads(self.script(self.EACH_JS % (f"w.pid == {pid}", """
    var f = w.frameGeometry, c = w.clientGeometry || f;
    // KWin 6 without a decoration of its own asks the client to draw one:
    // its client rectangle is then the frame, Qt's title bar included.
    var own = w.clientGeometry !== undefined && !w.noBorder && c.x == f.x && c.y == f.y &&
              c.width == f.width && c.height == f.height;
    out.push({key: w.internalId.toString(), title: w.caption, minimised: w.minimized, own: own,
              frame: [f.x, f.y, f.width, f.height], client: [c.x, c.y, c.width, c.height]});
"""))[0])
        # Wayland's shell tells a compositor nothing of modality (KWin's flag).
        return [Window(w["key"], w["title"],
                       bradient_client(w["frame"]) if w["own"] else w["client"], w["frame"])
                for w in found if not w["minimised"]]

    def _command(self, js):
        return lambda window: self.script(
            self.EACH_JS % (f'w.internalId.toString() == "{window.key}"', js))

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
    """mutter (nested, Wayland only). mutter tells no client where windows
    are; its debugging log does: where it puts each window, and when it
    shows, hides (minimises) or forgets one. Those are matched with the
    program's windows in its accessibility tree (titles, keys, sizes)."""

    name, family, needs = "mutter", "wayland", ("mutter",)

    # mutter 48 adds each window's title in brackets after its name.
    _SAYS = re.compile(r"Constraining (W\d+)(?: \(.*\))? in move "
                       r"from .* to -?\d+,-?\d+ (\d+)x(\d+)$"
                       r"|info->current is (-?\d+),(-?\d+) .* after constrain_partially_onscreen$"
                       r"|(Showing|Hiding) window (W\d+)(?: \(.*?\))?(?:, .* placed: (\d))?"
                       r"|(?:Unmanaging(?: window)?|since we're unmanaging) (W\d+)")

    def start_compositor(self):
        env = dict(self.x_env, MUTTER_DEBUG="geometry,window-state,focus",
                   MUTTER_DEBUG_DUMMY_MODE_SPECS="{}x{}".format(*self.screen))
        self.mutter_log, self.places, self.names = self._log("mutter"), {}, {}
        self.start_process("mutter", ["mutter", "--nested", "--wayland", "--no-x11",
                                      "--wayland-display", self.socket], env)
        wait_for("mutter's socket", lambda: os.path.exists(
            os.path.join(self.env["XDG_RUNTIME_DIR"], self.socket)), bool, timeout=60)

    def shown(self):
        """{mutter's window name: frame} of every window mutter shows now,
        as its log tells."""
        frames, shown, current = {}, set(), None
        for match in filter(None, map(self._SAYS.search, whole_lines(self.mutter_log))):
            constrained, w, h, x, y, verb, named, placed, gone = match.groups()
            if constrained:
                current, frames[constrained] = constrained, (0, 0, int(w), int(h))
            elif x is not None and current:
                frames[current] = (int(x), int(y)) + frames[current][2:]
            elif verb == "Showing" and placed == "1":
                shown.add(named)
            elif verb or gone:
                shown.discard(named or gone)
        return {name: frames[name] for name in shown if name in frames}

    def on_screen(self, name, frame, shot):
        """Where a window really shows: where mutter's log puts it or, where
        mutter did not move it there (Qt 6.4's dialogs shown anew, now and
        then; a maximise the program refused, which mutter undoes without a
        word), at a place it showed before or at the top left corner. The
        screenshot tells, by Qt's title-bar close button (a cross darker than
        both its sides); None while no place shows it."""
        known = self.places.setdefault(name, [])
        places = [p + frame[2:] for p in dict.fromkeys([frame[:2], *reversed(known), (0, 0)])]
        found = self.showing_close_button(shot, places)
        if not found:
            return None
        if found[0][:2] in known:
            known.remove(found[0][:2])
        known.append(found[0][:2])
        return found[0]

    def windows(self, pid):
        import pyatspi
        left, top, right, bottom = BRADIENT_MARGINS
        tops = []
        for node in filter(None, _application(pid) or []):
            if node.getState().contains(pyatspi.STATE_SHOWING):
                box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                tops.append((node, (box.width + left + right, box.height + top + bottom)))
        # A top level is the window it was before, or the newest of its size
        # (mutter names windows in turn), or the oldest left (one that mutter
        # keeps maximised though the program refused to grow).
        frames, paired = self.shown(), {}
        shot = self.grab() if tops else None
        for test, sign in ((lambda n, node, size: n == self.names.get(node.path), 1),
                           (lambda n, node, size: frames[n][2:] == size, 1),
                           (lambda n, node, size: True, -1)):
            for node, size in tops:
                names = sorted((n for n in frames if test(n, node, size)),
                               key=lambda n: sign * int(n[1:]))
                if names and node.path not in paired:
                    self.names[node.path] = names[-1]
                    paired[node.path] = (node, self.on_screen(
                        names[-1], frames.pop(names[-1])[:2] + size, shot))
        return [Window(node.path, node.name, bradient_client(frame), frame)
                for node, frame in paired.values() if frame]

    def _key(self, key):
        return lambda w: (self.focus(w, (10, 10)), self.key(key))

    def minimise_routes(self, window):
        return dict(super().minimise_routes(window), **{"mutter's key": self._key("super+h")})

    def maximise_routes(self, window):
        return dict(super().maximise_routes(window), **{"mutter's key": self._key("super+Up")})


class CageDesktop(WaylandDesktop):
    """cage, a kiosk compositor (wlroots' X11 back end). It tells no client
    where windows are; it shows a window without a parent maximised over its
    whole output at 0,0, and a dialog centred on the output at its own size.
    The windows are the program's top levels in its accessibility tree, put
    where that rule puts them, each place checked against a screenshot. A
    kiosk offers no minimise or maximise."""

    name, family, needs = "cage", "kiosk", ("cage",)
    user = "nobody"  # cage refuses to run as root

    def start_compositor(self):
        _, drop, env = self.wlroots_session("cage")
        # cage ends with its application: one that says where cage's socket
        # is (the program connects to it by its path) and waits.
        self.socket = self._start_telling("cage", drop + [
            "cage", "--", "sh", "-c",
            'echo "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" >&"$1"; exec sleep infinity', "sh", ""],
            "cage's socket", env)
        self.env["WAYLAND_DISPLAY"], self.checked = self.socket, {}

    def windows(self, pid):
        import pyatspi
        left, top, right, bottom = BRADIENT_MARGINS
        found, shot = [], None
        for node in filter(None, _application(pid) or []):
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            # Qt 6.4 keeps its title bar's borders on a maximised window too.
            size = (box.width + left + right, box.height + top + bottom)
            # The main window (a frame) has no parent. A dialog has one: cage
            # 0.1 (with Qt 6.4) centres its frame, cage 0.2 (with Qt 6.8)
            # puts its frame where its client area would be centred.
            places = [(0, 0)] if node.getRole() == pyatspi.ROLE_FRAME else [
                tuple((screen - side) // 2 for screen, side in zip(self.screen, sides))
                for sides in (size, (box.width, box.height))]
            frames = [place + size for place in places]
            if self.checked.get(node.path) not in frames:
                if shot is None:
                    shot = self.grab()
                shown = self.showing_close_button(shot, frames)
                if not shown:
                    continue  # not drawn yet, or not there
                self.checked[node.path] = shown[0]
            frame = self.checked[node.path]
            found.append(Window(node.path, node.name, bradient_client(frame), frame))
        return found

    def minimise_routes(self, window):
        return {}

    maximise_routes = minimise_routes


class SwayDesktop(Tiling, WaylandDesktop):
    """sway, a tiling compositor (wlroots' X11 back end, like cage): a window
    gets the size of its tile, whatever its size limits; dialogs float; sway
    draws the title bars. Its windows are read from sway's layout tree
    (swaymsg): the client area (the tile) is the one sway gives the window,
    which sway 1.7 does not say the program took. A window in sway's
    scratchpad (its way to hide one) is not visible."""

    name, family, needs = "sway", "tiling", ("sway", "swaymsg", "weston-flower")
    user = "nobody"  # sway refuses to run as root

    def start_compositor(self):
        runtime, self.drop, env = self.wlroots_session("sway")
        # No bar, no X11 clients, no background program.
        config = self.write("sway.conf", TILING_CONFIG + "xwayland disable\n")
        self.start_process("sway", self.drop + ["sway", "--config", config], env)

        def sockets():
            names = os.listdir(runtime)
            return ([n for n in names if n.startswith("wayland-") and n[8:].isdigit()],
                    [n for n in names if n.startswith("sway-ipc.")])
        wayland, ipc = wait_for("sway's sockets", sockets, lambda found: all(found), timeout=60)
        self.socket = os.path.join(runtime, wayland[0])
        self.env["WAYLAND_DISPLAY"] = self.socket
        self.ipc_env = dict(env, SWAYSOCK=os.path.join(runtime, ipc[0]))
        wait_for("sway's output", lambda: json.loads(self.msg("-t", "get_outputs")),
                 lambda outputs: [o["rect"]["width"] for o in outputs] == [self.screen[0]])

    def msg(self, *args):
        """swaymsg, as the user sway runs as."""
        done = subprocess.run(self.drop + ["swaymsg", *args], env=self.ipc_env,
                              capture_output=True, timeout=DEFAULT_WAIT)
        if done.returncode != 0:
            raise StepFailed(f"swaymsg {' '.join(args)} failed ({done.returncode}): "
                             f"{(done.stdout + done.stderr).decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def command(self, window, command):
        """A sway command on one window, as a key binding would run it."""
        self.msg(f"[con_id={window.key}] {command}")

    def windows(self, pid):
        found = []
        for node in tree_nodes(json.loads(self.msg("-t", "get_tree"))):
            # Every window here has a title bar; until sway has put it on, a
            # new window is not yet where it will show (a title bar higher).
            if node.get("pid") != pid or not node.get("visible") or \
                    not node["deco_rect"]["height"]:
                continue
            # The title bar lies above the container's rectangle.
            x, y, w, h = rect(node["rect"])
            title = node["deco_rect"]["height"]
            dx, dy, cw, ch = rect(node["window_rect"])
            tile = (x + dx, y + dy, cw, ch)
            found.append(Window(node["id"], node["name"], tile, (x, y - title, w, h + title),
                                props={"app_id": node.get("app_id"), "tile": tile}))
        return found

    def open_beside(self, window, name):
        """Starts another Wayland client (weston's flower) in a tile split
        off the window's own across; returns its process."""
        def count():
            return len([n for n in tree_nodes(json.loads(self.msg("-t", "get_tree")))
                        if n.get("pid")])
        before = count()
        self.command(window, "focus, split h")
        proc = spawn(["weston-flower"], self._log(name), env=self.env)
        wait_for(f"sway to tile {name}", count, lambda now: now > before)
        return proc

    def bring_back(self, key):
        # Focusing a window in the scratchpad shows it again.
        self.command(Window(key, None, (0, 0, 0, 0)), "focus")


def _application(pid):
    """The AT-SPI application node of a process, or None."""
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        with contextlib.suppress(Exception):
            if app is not None and app.get_process_id() == pid:
                app.clear_cache()
                return app
    return None


# A record of Orca's speech log: the text, then maybe the voice and its
# settings (Orca 48 writes them as a nested dict).
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?(?: ?\{.*\})?", re.S)
# A record of its braille log: the whole line it gives the display.
BRAILLE_LINE = re.compile(r"BRAILLE LINE:\s+'(.*)'", re.S)

SPEECHD_CONF = """\
LogLevel 3
LogDir "{log_dir}"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "sk"
"""

# Loaded by Orca at start from its settings folder: every utterance and
# every braille line goes to a file as well, one a record, in the order
# Orca gives them out. Orca up to 46 (Debian 12) logs each to its "speech"
# or "braille" logger; later ones (Debian 13) hand them only to their debug
# printer, which is called whatever the debug level.
ORCA_CUSTOMISATION = """\
import logging
from orca import debug as _debug, speech as _speech
_handler = logging.FileHandler({path!r}, encoding="utf-8")
_handler.setFormatter(logging.Formatter("%(message)s\\x1e"))
if hasattr(_speech, "log"):
    logging.getLogger("speech").addHandler(_handler)
    logging.getLogger("braille").addHandler(_handler)
else:
    _said = logging.getLogger("kavlo.speech")
    _said.propagate = False
    _said.setLevel(logging.INFO)
    _said.addHandler(_handler)

    def _hearing(printer, first):
        def hear(level, what, *rest, **named):
            text = first(what)
            if isinstance(text, str) and text.startswith(("SPEECH OUTPUT: ", "BRAILLE LINE: ")):
                _said.info(text)
            return printer(level, what, *rest, **named)
        return hear

    _debug.print_message = _hearing(_debug.print_message, lambda text: text)
    _debug.print_tokens = _hearing(_debug.print_tokens, lambda tokens: tokens[0] if tokens else None)
"""

ORCA_SETTINGS = """\
{
    "general": {
        "enableBraille": true,
        "enableBrailleMonitor": false,
        "enableSound": false,
        "enableSpeech": true,
        "speechServerFactory": "orca.speechdispatcherfactory",
        "speechServerInfo": ["Default Synthesizer", "default"],
        "showMainWindow": false,
        "onlySpeakDisplayedText": false,
        "keyboardLayout": 1,
        "orcaModifierKeys": ["Insert", "KP_Insert"],
        "firstStart": false
    },
    "pronunciations": {},
    "keybindings": {},
    "profiles": {
        "default": {
            "profile": ["Default", "default"],
            "pronunciations": {},
            "keybindings": {}
        }
    }
}
"""



class OrcaDesktop(OpenboxDesktop):
    """openbox with the Orca screen reader, as a blind user has it:
    speech-dispatcher speaks through espeak-ng into ALSA's null device, and
    Orca, with a settings folder of its own and braille on (with no display
    it only logs its lines), writes every utterance and every braille line
    to a file as well (utterances, brailled_since). The program finds the
    accessibility bus on its own, as on a user's desktop."""

    name, check, test_script, time_limit = "orca", "e2e_orca", "test_orca.py", 240
    needs = ("orca", "pgrep", "speech-dispatcher", "espeak-ng",
             "/usr/lib/speech-dispatcher-modules/sd_espeak-ng")
    screen = (1024, 768)
    # Orca takes two presses of one key within half a second for another
    # command; it reads what it is given at its own pace.
    key_delay = type_delay = 60
    wait = 30.0  # seconds; Orca and speech start slowly on a loaded machine

    def __init__(self, log_dir, screen_reader=True):
        super().__init__(log_dir, screen_reader=True)  # whatever it is asked
        self.speech_log = os.path.join(log_dir, "speech.txt")

    def start_shell(self):
        super().start_shell()
        config = self.write("config/speech-dispatcher/speechd.conf",
                            SPEECHD_CONF.format(log_dir=self.log_dir))
        modules = os.path.join(os.path.dirname(config), "modules")
        os.mkdir(modules)
        os.symlink("/etc/speech-dispatcher/modules/espeak-ng.conf",
                   os.path.join(modules, "espeak-ng.conf"))
        self.start_process("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0",
            "--config-dir", os.path.dirname(config)])
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        wait_for("speech-dispatcher's socket", lambda: os.path.exists(socket), bool,
                 timeout=self.wait)
        open(self.speech_log, "w").close()
        self.write("orca/orca-customizations.py", ORCA_CUSTOMISATION.format(path=self.speech_log))
        prefs = os.path.dirname(self.write("orca/user-settings.conf", ORCA_SETTINGS))
        # No --replace: that would end every Orca of this user, not only ours.
        # Orca will not start beside another of the same user, such as the
        # one of another release's end-to-end run on this machine, so ours
        # waits for it to end.
        wait_for("no other Orca of this user", lambda: subprocess.run(
            ["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True).stdout,
            lambda seen: not seen.strip(), timeout=10 * self.wait)
        self.start_process("orca", ["orca", "--user-prefs", prefs])
        orca = self.procs[-1]

        def said():
            if orca.poll() is not None:
                raise Hopeless(f"Orca ended with status {orca.returncode} before it spoke "
                               "(it does so while another Orca of this user runs)")
            return self.utterances()
        wait_for("Orca to speak", said, bool, timeout=self.wait)

    def orca_key(self, key):
        """The Orca modifier (Insert) held with key."""
        self.xdotool("keydown", "Insert", "key", key, "keyup", "Insert")

    def records(self):
        """Everything Orca has said or brailled so far, one string a record;
        the last piece is not yet a whole record."""
        with open(self.speech_log, encoding="utf-8", errors="replace") as log:
            return [record.strip("\n") for record in log.read().split("\x1e")[:-1]]

    @staticmethod
    def matching(pattern, records):
        return [match[1] for match in map(pattern.fullmatch, records) if match]

    def utterances(self):
        """Everything Orca has said so far, one string an utterance."""
        return self.matching(UTTERANCE, self.records())

    def mark(self):
        """Where the next step's hearing and braille start."""
        return len(self.records())

    def heard_since(self, mark):
        return self.matching(UTTERANCE, self.records()[mark:])

    def brailled_since(self, mark):
        """The lines Orca has given the braille display since mark."""
        return self.matching(BRAILLE_LINE, self.records()[mark:])


class Program:
    """One running instance of the program under test on a desktop."""

    def __init__(self, desktop, argv, log_path, extra_env=None):
        self.desktop, self.log_path = desktop, log_path
        self.proc = spawn(argv, log_path, env=dict(desktop.program_env(), **(extra_env or {})))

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
            raise Hopeless(f"the program ended with {self.proc.returncode}:\n" + self.stderr())

    def stderr(self, lines=None):
        """What the program wrote to its standard error (its last lines)."""
        with contextlib.suppress(OSError), open(self.log_path, errors="replace") as log:
            return "".join(log.readlines()[-lines if lines else 0:])
        return ""

    def windows(self):
        """The program's visible top-level windows."""
        self.alive()
        return self.desktop.windows(self.proc.pid)

    def window_titled(self, title, timeout=DEFAULT_WAIT, besides=(), count=1):
        """Waits for exactly `count` (one, or none) visible windows of this
        title but for those whose keys are in besides; returns the one."""
        def matching(windows):
            return [w for w in windows if w.title == title and w.key not in besides]
        found = matching(wait_for(f"{count} windows titled {title!r} (PID {self.proc.pid})",
                                  self.windows, lambda ws: len(matching(ws)) == count,
                                  timeout=timeout))
        return found[0] if found else None

    def window(self, key):
        """The visible window with this key now, or StepFailed."""
        windows = self.windows()
        found = [window for window in windows if window.key == key]
        if not found:
            raise StepFailed(f"no visible window {key}; the program's: {windows}")
        return found[0]

    def app(self):
        """The program's node in the AT-SPI tree, found by its PID."""
        return wait_for(f"the program (PID {self.proc.pid}) in the accessibility tree",
                        lambda: self.alive() or _application(self.proc.pid),
                        lambda app: app is not None)

    def nodes(self):
        """Every accessible of the program, with the name of the top-level
        window each belongs to: [(node, window_name)]."""
        found = []

        def walk(node, window, depth):
            for child in filter(None, node):
                top = window if depth else child.name
                found.append((child, top))
                if depth < 30:
                    walk(child, top, depth + 1)
        walk(self.app(), None, 0)
        return found

    def top_levels(self):
        """The program's top-level accessibles (its windows)."""
        return [child for child in self.app() if child is not None]

    def find(self, role, name=None, window=None):
        """Accessibles with one of the roles (texts.PUSH_BUTTON …) and name,
        optionally within one top-level window (by its accessible name)."""
        roles = role_constants(role)

        def fits(node, top):
            with contextlib.suppress(Exception):
                return (node.getRole() in roles and window in (None, top)
                        and name in (None, node.name))
        return [node for node, top in self.nodes() if fits(node, top)]

    def find_one(self, role, name, window=None):
        hits = self.find(role, name, window)
        if len(hits) != 1:
            raise StepFailed(f"{len(hits)} accessibles {role} named {name!r}"
                             + (f" in {window!r}" if window else ""))
        return hits[0]

    def describe_tree(self):
        """Role and name of every accessible, and whether each window shows,
        for a failure message."""
        tops = {node.path for node in self.top_levels()}

        def line(node, top):
            try:
                shows = "" if node.path not in tops else (
                    " (showing)" if has_state(node, "STATE_SHOWING") else " (hidden)")
                return f"  [{top}] {node.getRoleName()}: {node.name!r}{shows}"
            except Exception as error:
                return f"  [{top}] <{error}>"
        return "\n".join(line(node, top) for node, top in self.nodes())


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
    """(x, y, width, height) of an accessible, relative to the client area of
    window if given; on Wayland Qt gives only the place within the window."""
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


def labelled(node):
    """The accessibles that node labels (its label-for relations)."""
    import pyatspi
    return [relation.getTarget(target) for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR
            for target in range(relation.getNTargets())]


def count_labels(program, descriptions):
    """The count labels as a screen reader finds them: the label each
    description labels, in the order of descriptions. A string says what is
    amiss."""
    labels = program.find(LABEL)
    found = []
    for description in descriptions:
        captions = [label for label in labels if label.name == description]
        if len(captions) != 1:
            return f"{len(captions)} labels named {description!r}"
        counts = labelled(captions[0])
        if len(counts) != 1:
            return f"{description!r} labels {len(counts)} accessibles"
        found.append(counts[0])
    return found


def read_counts(program, descriptions):
    """The counts as a screen reader reads them: each count label named by
    its count, which is its text too. A string says what is amiss."""
    labels = count_labels(program, descriptions)
    if isinstance(labels, str):
        return labels
    found = []
    for label in labels:
        found.append(label.name)
        with contextlib.suppress(NotImplementedError):
            if text_of(label) != label.name:
                return f"label {label.name!r} has the text {text_of(label)!r}"
    return tuple(found)


def script_arguments(description, desktop=REFERENCE, more=()):
    """What every end-to-end script is given (the built program, where its
    screenshots and logs go, the desktop, by default `desktop`, and the
    options of `more`: (option, help) each), and the arguments left for
    unittest."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--program", required=True, help="the built program")
    parser.add_argument("--screenshots", required=True, help="where PNGs and logs go")
    parser.add_argument("--desktop", default=desktop, choices=sorted(DESKTOPS),
                        help="the window manager or compositor to run on")
    parser.add_argument("--screen-reader", action="store_true",
                        help="tell the program through the accessibility bus, as a "
                             "screen reader's desktop does, instead of by its own switch")
    for option, text in more:
        parser.add_argument(option, required=True, help=text)
    args, rest = parser.parse_known_args()
    if not os.access(args.program, os.X_OK):
        parser.error(f"not an executable: {args.program}")
    args.program, args.screenshots = map(os.path.abspath, (args.program, args.screenshots))
    os.makedirs(args.screenshots, exist_ok=True)
    return args, rest


def make_desktop(args, logs="logs"):
    return DESKTOPS[args.desktop](os.path.join(args.screenshots, logs),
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


if __name__ == "__main__":
    # What CMake registers: every desktop's declaration, and what all need.
    parser = argparse.ArgumentParser(description="The desktops the end-to-end tests run on.")
    parser.add_argument("--list-desktops", action="store_true", required=True,
                        help="print them as JSON")
    parser.parse_args()
    json.dump({"needs": Desktop.needs, "reference": REFERENCE,
               "desktops": [desktop.declaration() for desktop in DESKTOPS.values()]},
              sys.stdout, indent=1, ensure_ascii=False)
    print()
