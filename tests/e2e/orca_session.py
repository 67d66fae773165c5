"""A private desktop with the Orca screen reader, as a blind user has it.

OrcaSession starts Xvfb, a session D-Bus, the accessibility bus switched on
through org.a11y.Status, openbox, speech-dispatcher speaking into ALSA's null
device, and Orca with a settings folder of its own, whose customisation
writes every utterance to a file. Programs started in it get no
QT_LINUX_ACCESSIBILITY_ALWAYS_ON: they find the accessibility bus on their
own, as on a user's desktop. Everything started here, and every service the
buses started below it, is ended by its PID.
"""

import os
import re
import subprocess
import tempfile

from harness import (Hopeless, StepFailed, _read_line_from, become_subreaper, end_session, session_env,
                     spawn, wait_for)

WAIT = 30.0  # seconds; Orca and speech start slowly on a loaded machine
SCREEN = (1024, 768)
# A record of Orca's speech log: the text, then maybe the voice and its
# settings (Orca 48 writes them as a nested dict).
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?(?: ?\{.*\})?", re.S)

SPEECHD_CONF = """\
LogLevel 3
LogDir "{log_dir}"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "sk"
"""

# Loaded by Orca at start from its settings folder: every utterance goes to
# a file as well, one a record. Orca up to 46 (Debian 12) logs each to its
# "speech" logger; later ones (Debian 13) hand it only to their debug
# printer, which is called whatever the debug level.
ORCA_CUSTOMISATION = """\
import logging
from orca import debug as _debug, speech as _speech
_handler = logging.FileHandler({path!r}, encoding="utf-8")
_handler.setFormatter(logging.Formatter("%(message)s\\x1e"))
if hasattr(_speech, "log"):
    logging.getLogger("speech").addHandler(_handler)
else:
    _said = logging.getLogger("kavlo.speech")
    _said.propagate = False
    _said.setLevel(logging.INFO)
    _said.addHandler(_handler)

    def _hearing(printer, first):
        def hear(level, what, *rest, **named):
            text = first(what)
            if isinstance(text, str) and text.startswith("SPEECH OUTPUT: "):
                _said.info(text)
            return printer(level, what, *rest, **named)
        return hear

    _debug.print_message = _hearing(_debug.print_message, lambda text: text)
    _debug.print_tokens = _hearing(_debug.print_tokens, lambda tokens: tokens[0] if tokens else None)
"""

ORCA_SETTINGS = """\
{
    "general": {
        "enableBraille": false,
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


class OrcaSession:
    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.procs = []
        self.env = None
        self.home = None
        self.speech_log = None

    # --- start and stop ------------------------------------------------------

    def _log(self, name):
        return os.path.join(self.log_dir, name + ".log")

    def _start_piped(self, argv, what, env=None):
        """Starts a server that names its address through a pipe."""
        read_end, write_end = os.pipe()
        argv = [arg.replace("{fd}", str(write_end)) for arg in argv]
        proc = spawn(argv, self._log(argv[0]), pass_fds=(write_end,), env=env)
        self.procs.append(proc)
        os.close(write_end)
        try:
            return _read_line_from(read_end, what, timeout=WAIT)
        finally:
            os.close(read_end)

    def start(self):
        """Starts the session; one that fails half way is ended again, so
        that no Orca of it stays behind (Orca refuses to start while
        another of the same user runs)."""
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        become_subreaper()
        os.makedirs(self.log_dir, exist_ok=True)
        self.home = tempfile.mkdtemp(prefix="kavlo-orca-")
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        display = ":" + self._start_piped(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"], "Xvfb to name its display")
        env = dict(session_env(self.home, runtime), DISPLAY=display, NO_AT_BRIDGE="0")
        address = self._start_piped(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
            "the session bus address", env=env)
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=address)
        # pyatspi in this process reads these when it first connects.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DISPLAY"] = display

        self._switch_accessibility_on()
        self.procs.append(spawn(["openbox", "--sm-disable"], self._log("openbox"), env=self.env))
        wait_for("openbox to manage the screen",
                 lambda: self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                 lambda out: "window id" in out, timeout=WAIT)
        self._start_speech()
        self._start_orca()

    def _switch_accessibility_on(self):
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            wait_for(f"org.a11y.Status {prop} set", lambda: self.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                 "string:org.a11y.Status", f"string:{prop}", "variant:boolean:true"],
                check=False, status=True), lambda status: status == 0, timeout=WAIT)

    def _start_speech(self):
        config = os.path.join(self.home, "config", "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"))
        os.symlink("/etc/speech-dispatcher/modules/espeak-ng.conf",
                   os.path.join(config, "modules", "espeak-ng.conf"))
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write(SPEECHD_CONF.format(log_dir=self.log_dir))
        self.procs.append(spawn(["speech-dispatcher", "--run-single", "--timeout", "0",
                                 "--config-dir", config], self._log("speech-dispatcher"),
                                env=self.env))
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        wait_for("speech-dispatcher's socket", lambda: os.path.exists(socket), bool,
                 timeout=WAIT)

    def _start_orca(self):
        prefs = os.path.join(self.home, "orca")
        os.makedirs(prefs)
        self.speech_log = os.path.join(self.log_dir, "speech.txt")
        open(self.speech_log, "w").close()
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as custom:
            custom.write(ORCA_CUSTOMISATION.format(path=self.speech_log))
        with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
            settings.write(ORCA_SETTINGS)
        # No --replace: that would end every Orca of this user, not only ours.
        orca = spawn(["orca", "--user-prefs", prefs], self._log("orca"), env=self.env)
        self.procs.append(orca)

        def said():
            if orca.poll() is not None:
                raise Hopeless(f"Orca ended with status {orca.returncode} before it spoke "
                                 "(it does so while another Orca of this user runs)")
            return self.utterances()
        wait_for("Orca to speak", said, bool, timeout=WAIT)

    def stop(self):
        end_session(self.procs, self.home)

    # --- acting ----------------------------------------------------------------

    def run(self, argv, check=True, status=False):
        done = subprocess.run(argv, env=self.env, capture_output=True, timeout=WAIT)
        if check and done.returncode != 0:
            raise StepFailed(f"{' '.join(argv)} failed ({done.returncode}): "
                             f"{done.stderr.decode(errors='replace').strip()}")
        if status:
            return done.returncode
        return done.stdout.decode("utf-8", errors="replace")

    def start_program(self, argv, name):
        env = dict(self.env, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        proc = spawn(argv, self._log(name), env=env)
        self.procs.append(proc)
        return proc

    def keys(self, *keys):
        """Presses and releases each key (xdotool names: KP_Subtract …)."""
        self.run(["xdotool", "key", "--delay", "60", *keys])

    def orca_key(self, key):
        """The Orca modifier (Insert) held with key."""
        self.run(["xdotool", "keydown", "Insert", "key", key, "keyup", "Insert"])

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "60", text])

    # --- hearing -----------------------------------------------------------------

    def utterances(self):
        """Everything Orca has said so far, one string an utterance."""
        with open(self.speech_log, encoding="utf-8", errors="replace") as log:
            records = log.read().split("\x1e")
        said = []
        for record in records:
            match = UTTERANCE.fullmatch(record.strip("\n"))
            if match:
                said.append(match.group(1))
        return said

    def mark(self):
        """Where the next step's hearing starts."""
        return len(self.utterances())

    def heard_since(self, mark):
        return self.utterances()[mark:]

    def hear(self, what, pattern, mark, timeout=WAIT):
        """Waits until an utterance after mark matches pattern (a regular
        expression, searched); returns every utterance since mark."""
        regex = re.compile(pattern)
        return wait_for(what, lambda: self.heard_since(mark),
                        lambda said: any(regex.search(u) for u in said), timeout=timeout)
