#!/usr/bin/env python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""Studies with the keyboard alone under the Orca screen reader.

    screen_reader_test.py PROGRAM EXAMPLES_FOLDER [--part=K/N | ROW...]

Runs where no screen reader of the user's can be seen or disturbed: in user,
process and network namespaces of its own, where Orca's check for another
Orca of its user finds only the test's. On a
private D-Bus session it starts the accessibility bus, Xvfb on a display of
its own, openbox, a speech-dispatcher whose one voice writes down what it
is given to say and when (recorded_speech.py beside this file), and Orca,
which speaks through it; then the program, in a program folder of its own
that holds the sample studies and one whose picture is missing. It drives
the window with keys, as a blind user would, half a second apart, and runs
the rows of ROWS in order, each a behaviour, checking what Orca said and
when, and what reached speech-dispatcher. It prints what Orca said at each
step. Exits 77, which CTest counts as skipped, where a tool is missing or
no namespace can be had while another Orca of the user runs, and says why.

With --part=K/N it runs the K-th of N shares of the rows (from 0), so that
the shares run side by side, each in namespaces and a session of its own;
with row names, those rows. Every run begins with the program speaking on
its own and ends with the check of all it asked of speech-dispatcher.
"""

import contextlib
import ctypes
import datetime
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
# What only a broken service takes, however busy the machine.
WAIT_SECONDS = 60
# Keys come at a person's pace.
KEY_PAUSE = 0.5

BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
NOTICE = "The Image Requested in this study is not available"
LOST_STUDY = b"LOST PICTURE:\r\nQ-Where is the picture\r\nP-pictures/lost.jpg\r\n"
CAPTION = "Larkspan - Self Study Virtual Educator"
BLANKS_STUDY = b"BLANKS:\r\n\r\nq-not a marker\r\nQ-What comes last\r\n"
STEP_BACK_STUDY = b"BACKWARDS:\r\nQ-What comes first\r\n"
MATHEMATICS_CARDS = [
    "MATHEMATICS:", "Question: How much is 1 + 1", "Answer: 1+1 = 2",
    "Question: Name 2 ways to get the number 10", "Answer: 1. 5+5=10", "Answer: 2. 7+3=10",
    "Question: What is half of 30", "Answer: 15", "THE STUDY HAS ENDED BUT WILL RESTART"]
# The namespaces the test runs in: its own users (the caller as itself),
# processes and network, so that Orca's check for another Orca of its user
# sees only the test's, and the session's buses, whose sockets are
# abstract, are the test's alone.
UNSHARE = ["unshare", "--user", "--map-current-user", "--pid", "--fork", "--mount-proc", "--net"]


class Failure(Exception):
    pass


def missing_tools():
    missing = [tool for tool in ["orca", "Xvfb", "openbox", "xdotool", "dbus-run-session",
                                 "dbus-send", "speech-dispatcher"] if shutil.which(tool) is None]
    if not any(os.access(path, os.X_OK) for path in BUS_LAUNCHERS):
        missing.append("at-spi-bus-launcher")
    return missing


PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Makes what the test's processes start in turn, and leave behind (the
    accessibility bus starts its registry, the session bus runs detached),
    children of the test, so that it can end and reap them too."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def children():
    """The processes, zombies aside, whose parent is this one."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid() and fields[0] != "Z":
            found.append(int(entry))
    return found


def end_children():
    for signal in (15, 9):
        for pid in children():
            try:
                os.kill(pid, signal)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while children() and time.monotonic() < deadline:
            time.sleep(0.05)
    try:
        while os.waitpid(-1, os.WNOHANG)[0]:
            pass
    except ChildProcessError:
        pass


def wait_until(condition, what, processes=None):
    """Waits for `condition` to hold, while the test's processes run."""
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(what)
        if processes:
            processes.check_running()
        time.sleep(0.02)


class Processes:
    """What the test starts, each ended by its own id at the end."""

    def __init__(self, logs):
        self._logs = logs
        self._started = []

    def start(self, name, args, env, **options):
        log = open(os.path.join(self._logs, name + ".log"), "ab")
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, **options)
        self._started.append((name, process, log))
        return process

    def end(self, process):
        for index, (name, started, log) in enumerate(self._started):
            if started is process:
                if process.poll() is None:
                    process.terminate()
                try:
                    process.wait(timeout=WAIT_SECONDS)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
                log.close()
                del self._started[index]
                return

    def end_all(self):
        for _, process, _ in reversed(self._started):
            if process.poll() is None:
                process.terminate()
        for _, process, log in reversed(self._started):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            log.close()
        end_children()

    def check_running(self):
        for name, process, _ in self._started:
            if process.poll() is not None:
                raise Failure("%s ended by itself (status %s); see %s.log" %
                              (name, process.returncode, name))


class Utterance:
    def __init__(self, began, kind, text):
        self.began = began
        self.kind = kind
        self.text = text
        self.ended = None  # when it was said to its end, or cut
        self.cut = False


class Speech:
    """What speech-dispatcher's voice was given to say, in order, and when:
    Orca's words and the program's own alike."""

    def __init__(self, record, processes):
        self._record = record
        self._processes = processes

    def utterances(self):
        try:
            with open(self._record, encoding="utf-8") as record:
                lines = record.read().splitlines()
        except FileNotFoundError:
            return []
        said = []
        for line in lines:
            fields = line.split("\t")
            if fields[0] == "begin" and len(fields) == 4:
                said.append(Utterance(float(fields[1]), fields[2], fields[3]))
            elif fields[0] in ("end", "stop") and said and said[-1].ended is None:
                said[-1].ended = float(fields[1])
                said[-1].cut = fields[0] == "stop"
        return said

    def said(self):
        return [utterance.text for utterance in self.utterances()]

    def mark(self):
        return len(self.utterances())

    def since(self, mark):
        return self.said()[mark:]

    def wait_for(self, *texts, since=0):
        """Waits until each of `texts` is part of something said after `since`."""
        found = []

        def heard():
            found[:] = self.since(since)
            return all(any(text in utterance for utterance in found) for text in texts)

        try:
            wait_until(heard, "", self._processes)
        except Failure:
            raise Failure("nothing said %s; it said %s" % (list(texts), found)) from None
        return found


class SpeechLog:
    """speech-dispatcher's own log: what each client asked of it."""

    def __init__(self, path):
        self._path = path

    def commands(self, client):
        """The commands of every connection whose client name holds `client`."""
        with open(self._path, errors="replace") as log:
            lines = log.read().splitlines()
        ours = set()
        commands = []
        for line in lines:
            match = re.search(r"\s(\d+):DATA:\|(.*)$", line)
            if not match:
                continue
            connection, data = match.group(1), match.group(2).strip()
            if re.match(r"SET self CLIENT_NAME", data, re.IGNORECASE):
                if client in data:
                    ours.add(connection)
                else:
                    ours.discard(connection)
            elif connection in ours:
                commands.append(data)
        return commands


class Study:
    """The program under Orca, driven from the keyboard."""

    def __init__(self, speech, display, transcript):
        self.speech = speech
        self._display = display
        self.transcript = transcript
        self.keys = []  # (when, keys), each as it was sent

    def send(self, keys):
        time.sleep(KEY_PAUSE)
        self.keys.append((time.time(), keys))
        subprocess.run(["xdotool", "key", "--delay", str(int(KEY_PAUSE * 1000))] + keys.split(),
                       env=dict(os.environ, DISPLAY=self._display), check=True)
        return self.keys[-1][0]

    def press(self, keys, *expected, label=None):
        """Presses `keys` and waits until Orca has said each of `expected`."""
        mark = self.speech.mark()
        self.send(keys)
        said = self.speech.wait_for(*expected, since=mark) if expected else []
        self.transcript.append((label or keys, said))
        return mark, said

    def review_window(self, focus):
        """What Orca's flat review reads of the whole window, line by line.

        Orca keeps the review it made until the focus moves, so the focus,
        on the control called `focus`, goes forth and back first."""
        self.press("Tab", label="away")
        self.press("shift+Tab", focus, label="back")
        mark, said = self.press("KP_Add KP_Add", "Larkspan is free for anyone",
                                label="flat review")
        return " | ".join(said)


def check(condition, what):
    if not condition:
        raise Failure(what)


class Session:
    """The test's desktop: its buses, display, speech service, Orca and
    the program, each started once it is asked for."""

    def __init__(self, program, examples, work, processes, transcript):
        self.program_file = program
        self.examples = examples
        self.work = work
        self.processes = processes
        self.transcript = transcript
        self.larkspan = None
        self.folder = os.path.join(work, "program")
        self.record = os.path.join(work, "speech.txt")
        self.speech = Speech(self.record, processes)
        self.speech_log = SpeechLog(os.path.join(work, "speech-dispatcher",
                                                 "speech-dispatcher.log"))
        self.study = None
        self.orca = None

    def start_desktop(self):
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        for folder in (home, runtime):
            os.mkdir(folder, 0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"),
                   GSETTINGS_BACKEND="memory", PYTHONDONTWRITEBYTECODE="1")
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_ACCESSIBILITY",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS", "SPEECHD_CMD",
                     "PULSE_SERVER"):
            env.pop(name, None)

        # Xvfb names its display on the pipe once it takes clients. The
        # display is one that nobody's lock or socket names: in a process
        # namespace of its own, Xvfb would take another server's lock for a
        # dead one's and remove it.
        # Shares of the test start side by side, and one chooses while
        # another's Xvfb has not yet taken its display: they take turns.
        # Without -noreset, Xvfb starts itself afresh whenever its last
        # client leaves, and a client that comes meanwhile may be turned
        # away: openbox was, about once in forty starts on a busy machine.
        with locked("/tmp"):
            read_end, write_end = os.pipe()
            self.processes.start("xvfb", ["Xvfb", ":%d" % free_display(), "-displayfd",
                                          str(write_end), "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp", "-noreset"], env,
                                 pass_fds=[write_end])
            os.close(write_end)
            with os.fdopen(read_end) as named:
                number = named.readline().strip()
        check(number, "Xvfb did not start")
        env["DISPLAY"] = ":" + number

        # Started here rather than by D-Bus activation, so that it ends with
        # the test, and with it the bus and registry it started.
        launcher = next(path for path in BUS_LAUNCHERS if os.access(path, os.X_OK))
        self.processes.start("at-spi-bus-launcher", [launcher, "--launch-immediately"], env)
        wait_until(lambda: b"true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            env=env, capture_output=True).stdout, "the accessibility bus did not start",
            self.processes)
        self.processes.start("openbox", ["openbox"], env)
        # A window mapped before openbox manages the screen is taken over
        # without the focus, and a busy machine starts openbox late: nothing
        # starts before it tells which window is active.
        wait_until(lambda: "claims not to support" not in subprocess.run(
            ["xdotool", "getactivewindow"], env=env, capture_output=True, text=True).stderr,
            "openbox did not take over the screen", self.processes)

        # speech-dispatcher with the recording voice, which logs every
        # command it is given.
        config = os.path.join(self.work, "speech-dispatcher")
        os.mkdir(config)
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write('AddModule "recorded" "%s" ""\nDefaultModule recorded\nLogLevel 5\n'
                       % os.path.join(HERE, "recorded_speech.py"))
        socket = os.path.join(self.work, "speech.sock")
        env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        self.processes.start("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method",
            "unix_socket", "--socket-path", socket, "--config-dir", config, "--log-dir", config,
            "--pid-file", os.path.join(config, "pid")], dict(env, RECORDED_SPEECH=self.record))
        wait_until(lambda: answers(socket), "speech-dispatcher did not start", self.processes)
        self.env = env
        self.study = Study(self.speech, env["DISPLAY"], self.transcript)

    def start_orca(self):
        if self.orca:
            return
        prefs = os.path.join(self.work, "orca")
        os.mkdir(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
            settings.write("""{
 "general": {"enableSpeech": true, "enableTutorialMessages": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}
}
""")
        mark = self.speech.mark()
        self.orca = self.processes.start("orca", ["orca", "-u", prefs, "--debug-file",
                                      os.path.join(self.work, "logs", "orca-debug.log")],
                             self.env)
        self.speech.wait_for("Screen reader on", since=mark)

    def lay_out_program(self):
        library = os.path.join(self.folder, "QNA")
        os.makedirs(os.path.join(library, "pictures"))
        shutil.copy(self.program_file, os.path.join(self.folder, "larkspan"))
        for name in os.listdir(self.examples):
            if name.endswith(".qna"):
                shutil.copy(os.path.join(self.examples, name), library)
        shutil.copytree(os.path.join(self.examples, "pictures"), os.path.join(library, "pictures"),
                        dirs_exist_ok=True)
        with open(os.path.join(library, "lost.qna"), "wb") as lost:
            lost.write(LOST_STUDY)

    def start_program(self, current=LOST_STUDY, settings="read-aloud=off\n", env=None,
                      *expected):
        with open(os.path.join(self.folder, "default.ini"), "wb") as study:
            study.write(current)
        with open(os.path.join(self.folder, "settings.ini"), "w") as kept:
            kept.write(settings)
        mark = self.speech.mark()
        self.larkspan = self.processes.start("larkspan", [os.path.join(self.folder, "larkspan")],
                                             env or self.env, cwd=self.folder)
        # Keys go to the window that has the focus: none is sent before the
        # program's window has it, however long a busy machine takes to show
        # it.
        display = dict(os.environ, DISPLAY=(env or self.env)["DISPLAY"])

        def focused():
            active = subprocess.run(["xdotool", "getactivewindow", "getwindowname"],
                                    env=display, capture_output=True, text=True)
            return active.returncode == 0 and "Larkspan - Self Study" in active.stdout
        wait_until(focused, "the program's window did not take the focus", self.processes)
        if expected:
            self.transcript.append(("start", self.speech.wait_for(*expected, since=mark)))

    def quit_program(self):
        self.study.send("ctrl+q")
        wait_until(lambda: self.larkspan.poll() is not None, "the program did not quit")
        self.processes.end(self.larkspan)


@contextlib.contextmanager
def locked(path):
    """Holds an exclusive lock on `path`, which may be a folder that any
    user may read, such as /tmp."""
    descriptor = os.open(path, os.O_RDONLY | (os.O_DIRECTORY if os.path.isdir(path) else 0))
    try:
        fcntl.flock(descriptor, fcntl.LOCK_EX)
        yield
    finally:
        os.close(descriptor)


def free_display():
    for number in range(100 + os.getpid() % 100, 1000):
        if not any(os.path.lexists(path) for path in
                   ("/tmp/.X%d-lock" % number, "/tmp/.X11-unix/X%d" % number)):
            return number
    raise Failure("no display is free")


def answers(socket):
    import socket as sockets
    with sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM) as probe:
        try:
            probe.connect(socket)
            return True
        except OSError:
            return False


# The rows, in order: each starts where the one before left the program.

def program_speaks_its_own_cards_before_orca_runs(session):
    """Read Aloud alone: the program's own words, each cut by the next step,
    and never anyone else's."""
    session.start_program(settings="read-aloud=on\n")
    mark = session.speech.mark()
    session.study.send("Return")
    session.speech.wait_for("LOST PICTURE:", since=mark)
    session.study.send("Return")
    session.speech.wait_for("Where is the picture", since=mark)
    session.quit_program()
    commands = session.speech_log.commands("larkspan")
    check(any(command.upper() == "CANCEL SELF" for command in commands),
          "the program never cut its own words: %s" % commands)


def studies_with_the_keyboard(session):
    session.start_orca()
    session.start_program(LOST_STUDY, "read-aloud=off\n", None,
                          "Larkspan - Self Study Virtual Educator", "Step push button")
    study = session.study

    # A study whose picture is missing: the notice is read only once the
    # text area no longer covers it.
    study.press("Return", "LOST PICTURE:")
    review = study.review_window("Step push button")
    check("LOST PICTURE:" in review and NOTICE not in review,
          "the review read the notice behind the text area: " + review)
    study.press("Return", "Question: Where is the picture")
    study.press("Return", "Picture not available")
    review = study.review_window("Step push button")
    check(NOTICE in review, "the review did not read the notice in view: " + review)

    # To the Studies list; the speed list says its value on the way.
    study.press("Tab", "Start push button")
    study.press("Tab", "Auto-play interval", "8 seconds")
    study.press("Tab", "Stop/Pause push button")
    study.press("Tab", "Step back push button")
    study.press("Tab", "Studies")
    study.press("End", "world_capitals.qna")
    study.press("Up", "mathematics.qna")
    with open(os.path.join(session.examples, "mathematics.qna"), "rb") as sample:
        mathematics = sample.read()
    study.press("Return", "MATHEMATICS:", label="Return on mathematics.qna")
    with open(os.path.join(session.folder, "default.ini"), "rb") as current:
        check(current.read() == mathematics, "Enter did not make mathematics the current study")

    # Every step of the sample mathematics study, from the Step button.
    study.press("Tab", "Refresh push button")
    study.press("Tab", "Step push button")
    for card in MATHEMATICS_CARDS:
        study.press("Return", card, label="Step")

    # The arrows change the interval aloud; Start and Stop/Pause say the state.
    study.press("Tab", "Start push button")
    study.press("Tab", "8 seconds")
    study.press("Up", "9 seconds")
    for seconds in [8, 7, 6, 5, 4, 3]:
        study.press("Down", "%d seconds" % seconds)
    study.press("shift+Tab", "Start push button")
    study.press("space", "Auto-play running, every 3 seconds")
    study.press("Tab", "Auto-play interval")
    study.press("Tab", "Stop/Pause push button")
    study.press("space", "Auto-play stopped")

    # A picture that hides the text area while the text area has the focus.
    study.press("Tab", "Step back push button")
    study.press("Tab", "Current card")
    study.press("Tab", "Studies")
    study.press("End", "world_capitals.qna")
    study.press("Home", "flowers.qna")
    study.press("Return", "FLOWERS:", label="Return on flowers.qna")
    study.press("Tab", "Refresh push button")
    study.press("Tab", "Step push button")
    study.press("Return", "FLOWERS:", label="Step")
    study.press("Return", "Question: Which flower has tall spikes", label="Step")
    study.press("Tab", "Start push button")
    # Start steps at once; the Tabs reach the text area before the next step.
    study.press("space", "Auto-play running, every 3 seconds. Answer: The larkspur")
    mark, _ = study.press("Tab Tab Tab Tab", "Current card", "Answer: The larkspur",
                          label="Tab to the text area")
    said = session.speech.wait_for("Picture: larkspur.jpg", "Step push button", since=mark)
    session.transcript.append(("auto-play step", said))
    check(not any("Studies" in utterance for utterance in said),
          "the focus went to the Studies list: %s" % said)
    study.press("Tab", "Start push button")
    study.press("Tab", "Auto-play interval")
    study.press("Tab", "Stop/Pause push button")
    study.press("space", "Auto-play stopped")
    session.processes.check_running()
    session.quit_program()


def with_read_aloud_each_card_is_heard_once_and_keys_at_once(session):
    """Orca and Read Aloud together: one voice, Orca's, and its echo of each
    key as soon as the key."""
    session.start_orca()
    with open(os.path.join(session.examples, "mathematics.qna"), "rb") as sample:
        session.start_program(sample.read(), "read-aloud=off\n", None, "Step push button")
    study = session.study
    spoken = own_words(session)
    study.press("ctrl+r", "Read Aloud on", "screen reader runs")
    mark = session.speech.mark()
    presses = [study.send("Return") for _ in MATHEMATICS_CARDS]
    session.speech.wait_for(MATHEMATICS_CARDS[-1], since=mark)
    utterances = session.speech.utterances()[mark:]
    session.transcript.append(("Return x9, Read Aloud on", [u.text for u in utterances]))
    for card in MATHEMATICS_CARDS:
        heard = [u.text for u in utterances if card in u.text]
        check(len(heard) == 1, "%r was heard %d times: %s" % (card, len(heard), heard))
    # Each Return's echo, judged from the key it follows.
    echoes = [u for u in utterances if u.text.lower().startswith("return")]
    check(len(echoes) == len(presses), "%d echoes of %d presses" % (len(echoes), len(presses)))
    late = ["%.2f s" % (echo.began - pressed) for echo, pressed in zip(echoes, presses)
            if echo.began - pressed > 0.5]
    check(not late, "Orca's echo of Return came late: %s" % late)
    study.press("ctrl+r", "Read Aloud off")
    check(own_words(session) == spoken, "the program spoke over Orca")
    session.quit_program()


def own_words(session):
    """How many messages the program gave speech-dispatcher to say."""
    return sum(1 for command in session.speech_log.commands("larkspan")
               if command.upper().startswith("SPEAK"))


def auto_play_at_one_second_keeps_to_orcas_pace(session):
    """At interval 1, whatever each card takes Orca to say, each is heard
    within a second and a half of its step, over ten cards."""
    session.start_orca()
    with open(os.path.join(session.examples, "mathematics.qna"), "rb") as sample:
        session.start_program(sample.read(), "read-aloud=on\n", None, "Step push button")
    study = session.study
    study.press("Tab", "Start push button")
    study.press("Tab", "Auto-play interval")
    study.press("End", "1 second")
    study.press("shift+Tab", "Start push button")
    mark = session.speech.mark()
    started = study.send("space")
    cards = MATHEMATICS_CARDS + MATHEMATICS_CARDS[:2]
    session.speech.wait_for("Auto-play running", since=mark)
    wait_until(lambda: sum(1 for text in session.speech.since(mark)
                           if any(card in text for card in cards)) >= 11,
               "auto-play did not step ten times", session.processes)
    study.send("Escape")
    utterances = session.speech.utterances()[mark:]
    # Each announcement, from when Orca was told of it to when its voice
    # began to say it.
    lags = []
    # Orca's log reaches its file a buffer at a time, as it goes on logging.
    wait_until(lambda: len(orca_told_times(session, started)) >= 11,
               "Orca's log never told of ten steps: %s from %.3f" % (
                   orca_told_times(session, 0)[-3:], started) + " size %d" % os.path.getsize(
                   os.path.join(session.work, "logs", "orca-debug.log")), session.processes)
    at = 0
    for when, text in orca_told_times(session, started):
        # Each is said after the one before; Orca says an ellipsis as dots,
        # so the words are compared alone.
        heard = next((index for index in range(at, len(utterances))
                      if words(utterances[index].text).startswith(words(text)[:30])), None)
        if heard is None:
            break
        lags.append(utterances[heard].began - when)
        at = heard + 1
    session.transcript.append(("auto-play at 1", [u.text for u in utterances]))
    session.transcript.append(("lags", ["%.2f s" % lag for lag in lags]))
    check(len(lags) >= 10 and max(lags[:10]) < 1.5, "auto-play outran Orca: lags %s" % lags)
    study.press("Tab Tab", "Stop/Pause push button")
    study.press("space", "Auto-play stopped")
    session.quit_program()


def a_disabled_read_aloud_says_why(session):
    """Without a speech service Read Aloud cannot be turned on, and Ctrl+R
    and the menu item say why."""
    session.start_orca()
    env = dict(session.env, SPEECHD_CMD=os.path.join(session.work, "none"),
               XDG_RUNTIME_DIR=os.path.join(session.work, "home"))
    env.pop("SPEECHD_ADDRESS")
    session.start_program(LOST_STUDY, "read-aloud=off\n", env, "Step push button")
    study = session.study
    study.press("ctrl+r", "Read Aloud cannot speak", "No speech service is installed")
    # The Speech menu opens on the disabled item, which says why.
    study.press("alt+s", "Read Aloud check box", "grayed", "No speech service is installed")
    study.press("Down", "Voice", "No speech service is installed")
    study.press("Escape Escape")
    session.quit_program()


def review_from_the_keyboard(session):
    """Review from the keyboard: the due count with the first card, each
    answer and picture as a step says it, then the grade prompt, the grade
    and when the card comes back, and review off again."""
    session.start_orca()
    with open(os.path.join(session.examples, "flowers.qna"), "rb") as sample:
        session.start_program(sample.read(), "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("ctrl+d", "2 cards are due in FLOWERS. Question: Which flower has tall spikes",
                label="Ctrl+D")
    study.press("Return", "Answer: The larkspur", label="Step")
    study.press("Return", "Picture: larkspur.jpg. Grade: 1 Again, 2 Good", label="Step")
    study.press("2", "Good: next in 10 minutes. Question: Is the larkspur safe to eat",
                label="2")
    study.press("ctrl+d", "Review off", label="Ctrl+D")
    session.processes.check_running()
    session.quit_program()


def sample(session, name):
    with open(os.path.join(session.examples, name), "rb") as study:
        return study.read()


def in_library(session, name):
    return os.path.join(session.folder, "QNA", name)


def said_since(session, mark):
    return " | ".join(session.speech.since(mark))


def the_loaded_study_is_heard_at_start_and_is_current_in_the_studies_list(session):
    """The window's name says the study, and Tab into the Studies list says
    its name: after a start, and after another is chosen there."""
    session.start_orca()
    session.start_program(sample(session, "mathematics.qna"), "read-aloud=off\n", None,
                          "MATHEMATICS: - " + CAPTION, "Step push button")
    study = session.study
    study.press("shift+Tab", "Studies (Double Click To Load a New Study)", label="to Refresh")
    study.press("shift+Tab", "Studies", "mathematics.qna", label="into the list")
    study.press("Down", "world_capitals.qna")
    study.press("Return", "WORLD CAPITALS:", label="Return on world_capitals.qna")
    with open(os.path.join(session.folder, "default.ini"), "rb") as current:
        check(current.read() == sample(session, "world_capitals.qna"),
              "Enter did not make world_capitals the current study")
    study.press("Tab", "Studies (Double Click To Load a New Study)", label="to Refresh")
    study.press("shift+Tab", "Studies", "world_capitals.qna", label="back into the list")
    session.quit_program()


def a_study_that_cannot_be_shown_says_so(session):
    """Enter on a study that has gone since the list was read, and on an
    empty one."""
    session.start_orca()
    for name, content in (("empty.qna", b""), ("vanishing.qna", b"VANISHING:\r\nQ-Gone\r\n")):
        with open(in_library(session, name), "wb") as study:
            study.write(content)
    try:
        session.start_program(sample(session, "mathematics.qna"), "read-aloud=off\n", None,
                              "Step push button")
        study = session.study
        study.press("shift+Tab", "Studies (Double Click To Load a New Study)", label="to Refresh")
        study.press("shift+Tab", "mathematics.qna", label="into the list")
        study.press("Down", "vanishing.qna")
        os.remove(in_library(session, "vanishing.qna"))
        study.press("Return", "The study vanishing.qna could not be loaded",
                    label="Return on vanishing.qna")
        # The box closed, the study that stays is said.
        study.press("Return", "MATHEMATICS:", label="OK")
        study.press("Home", "empty.qna")
        study.press("Return", "The study empty.qna has nothing to show",
                    label="Return on empty.qna")
        session.quit_program()
    finally:
        for name in ("empty.qna", "vanishing.qna"):
            if os.path.exists(in_library(session, name)):
                os.remove(in_library(session, name))


def a_study_from_outside_the_library_is_none_of_its_names(session):
    session.start_orca()
    session.start_program(b"ELSEWHERE:\r\nQ-Where\r\n", "read-aloud=off\n", None,
                          "ELSEWHERE: - " + CAPTION, "Step push button")
    study = session.study
    study.press("shift+Tab", "Studies (Double Click To Load a New Study)", label="to Refresh")
    mark, said = study.press("shift+Tab", "Studies", "loads it", label="into the list")
    check(not any(".qna" in utterance for utterance in said),
          "the list named a study that is not the current one: %s" % said)
    session.quit_program()


def checkable_items_say_whether_they_are_checked(session):
    session.start_orca()
    session.start_program(LOST_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("alt+s", "Read Aloud check box not checked")
    study.press("Escape Escape")
    study.press("alt+r", "Review Due Cards check box not checked")
    study.press("Down", "Progress")
    study.press("Down", "Desired Retention", "Submenu")
    study.press("Right", "80%", "not selected radio button")
    study.press("Down", "85%", "not selected radio button")
    mark, said = study.press("Down", "90%", "selected radio button")
    check(not any("not selected" in utterance for utterance in said),
          "the retention chosen was not said to be chosen: %s" % said)
    study.press("Escape Escape Escape")
    session.quit_program()


def voice_says_it_is_a_submenu_and_opens_on_the_voice_chosen(session):
    session.start_orca()
    session.start_program(LOST_STUDY, "read-aloud=off\nvoice=English (Great Britain)\n", None,
                          "Step push button")
    study = session.study
    # The menu's first opening asks the service for its voices.
    study.press("alt+s", "Read Aloud")
    wait_until(lambda: any(command.upper().startswith("LIST SYNTHESIS_VOICES")
                           for command in session.speech_log.commands("larkspan")),
               "the program never asked for the voices", session.processes)
    study.press("Escape Escape")
    study.press("alt+s", "Read Aloud")
    study.press("Down", "Voice", "Submenu")
    mark, said = study.press("Right", "English (Great Britain)")
    check(not any("America" in utterance for utterance in said),
          "the Voice menu opened on another voice than the one chosen: %s" % said)
    study.press("Escape Escape Escape")
    session.quit_program()


def the_flat_review_reads_the_light(session):
    session.start_orca()
    session.start_program(LOST_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("Tab", "Start push button")
    study.press("space", "Auto-play running")
    study.press("Tab Tab", "Stop/Pause push button")
    study.press("space", "Auto-play stopped")
    review = study.review_window("Stop/Pause push button")
    check("Auto-play: stopped" in review, "the review did not read the light: " + review)
    session.quit_program()


def a_blank_or_unmarked_line_says_so(session):
    session.start_orca()
    session.start_program(BLANKS_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("Return", "BLANKS:", label="Step")
    study.press("Return", "Blank line", label="Step")
    study.press("Return", "Line with no marker", label="Step")
    study.press("Return", "Question: What comes last", label="Step")
    session.quit_program()


def a_step_back_at_the_start_says_so(session):
    session.start_orca()
    session.start_program(STEP_BACK_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("Tab Tab Tab Tab", "Step back push button")
    study.press("Return", "At the start of the study", label="<<")
    session.quit_program()


def a_step_back_onto_the_title_says_it_once(session):
    session.start_orca()
    session.start_program(STEP_BACK_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("Return", "BACKWARDS:", label="Step")
    study.press("Return", "Question: What comes first", label="Step")
    study.press("Tab Tab Tab Tab", "Step back push button")
    mark, _ = study.press("Return", "BACKWARDS:", label="<< onto the title")
    study.press("Return", "At the start of the study", label="<< before it")
    study.press("Return", "At the start of the study", label="<< refused")
    titles = [text for text in session.speech.since(mark) if "BACKWARDS:" in text]
    check(len(titles) == 1, "the title was said %d times: %s" % (len(titles),
                                                                 said_since(session, mark)))
    session.quit_program()


def an_interval_chosen_from_the_open_list_is_said_once(session):
    session.start_orca()
    session.start_program(LOST_STUDY, "read-aloud=off\n", None, "Step push button")
    study = session.study
    study.press("Tab Tab", "Auto-play interval", "8 seconds")
    study.press("alt+Down", label="open the list")
    for entry in ["7", "6", "5", "4", "3"]:
        study.press("Down", entry)
    mark, _ = study.press("Return", "3 seconds", label="Return on 3")
    # What comes after the choice, so that whatever it said is in.
    study.press("Tab", "Stop/Pause push button")
    heard = [text for text in session.speech.since(mark) if "3 seconds" in text]
    check(len(heard) == 1, "the interval was said %d times: %s" % (len(heard),
                                                                   said_since(session, mark)))
    session.quit_program()


def larkspan_never_silences_anyone_else(session):
    """Of all the program asked of speech-dispatcher in the whole run."""
    commands = session.speech_log.commands("larkspan")
    silenced = [command for command in commands
                if re.match(r"(CANCEL|STOP|PAUSE) ALL", command, re.IGNORECASE)]
    check(not silenced, "the program silenced every client: %s" % silenced)
    check(commands, "the program never spoke to speech-dispatcher")


def words(text):
    return re.sub(r"\W", "", text)


def orca_told_times(session, since):
    """What the window announced from `since` on, and when Orca was told,
    as Orca's own debug log times it (the time of day)."""
    told = []
    today = datetime.date.today()
    pattern = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - EVENT MANAGER: "
                         r"object:state-changed:showing for \[notification \| (.*?)(?: \(\.\.\.\) )?\] in ")
    with open(os.path.join(session.work, "logs", "orca-debug.log"), errors="replace") as log:
        for line in log:
            match = pattern.match(line)
            if not match:
                continue
            hours, minutes, seconds = int(match.group(1)), int(match.group(2)), float(match.group(3))
            when = datetime.datetime.combine(today, datetime.time(hours, minutes)).timestamp()
            when += seconds
            if when >= since:
                told.append((when, match.group(4)))
    return told


ROWS = [
    ("program_speaks_its_own_cards_before_orca_runs",
     program_speaks_its_own_cards_before_orca_runs),
    ("studies_with_the_keyboard", studies_with_the_keyboard),
    ("with_read_aloud_each_card_is_heard_once_and_keys_at_once",
     with_read_aloud_each_card_is_heard_once_and_keys_at_once),
    ("auto_play_at_one_second_keeps_to_orcas_pace", auto_play_at_one_second_keeps_to_orcas_pace),
    ("a_disabled_read_aloud_says_why", a_disabled_read_aloud_says_why),
    ("review_from_the_keyboard", review_from_the_keyboard),
    ("the_loaded_study_is_heard_at_start_and_is_current_in_the_studies_list",
     the_loaded_study_is_heard_at_start_and_is_current_in_the_studies_list),
    ("a_study_that_cannot_be_shown_says_so", a_study_that_cannot_be_shown_says_so),
    ("a_study_from_outside_the_library_is_none_of_its_names",
     a_study_from_outside_the_library_is_none_of_its_names),
    ("checkable_items_say_whether_they_are_checked", checkable_items_say_whether_they_are_checked),
    ("voice_says_it_is_a_submenu_and_opens_on_the_voice_chosen",
     voice_says_it_is_a_submenu_and_opens_on_the_voice_chosen),
    ("the_flat_review_reads_the_light", the_flat_review_reads_the_light),
    ("a_blank_or_unmarked_line_says_so", a_blank_or_unmarked_line_says_so),
    ("a_step_back_at_the_start_says_so", a_step_back_at_the_start_says_so),
    ("a_step_back_onto_the_title_says_it_once", a_step_back_onto_the_title_says_it_once),
    ("an_interval_chosen_from_the_open_list_is_said_once",
     an_interval_chosen_from_the_open_list_is_said_once),
    ("larkspan_never_silences_anyone_else", larkspan_never_silences_anyone_else),
]


def chosen_rows(chosen):
    """The rows the arguments after the program and examples name. The
    first, in which the program speaks, and the last, which checks all it
    asked of speech-dispatcher, are in every run."""
    first, *rows, last = ROWS
    if len(chosen) == 1 and chosen[0].startswith("--part="):
        part, parts = (int(number) for number in chosen[0][len("--part="):].split("/"))
        rows = rows[part::parts]
    elif chosen:
        rows = [row for row in rows if row[0] in chosen]
    return [first] + rows + [last]


def run_session(program, examples, chosen):
    become_subreaper()
    work = tempfile.mkdtemp(prefix="larkspan-orca-")
    logs = os.path.join(work, "logs")
    os.mkdir(logs)
    processes = Processes(logs)
    transcript = []
    status = 0
    try:
        session = Session(program, examples, work, processes, transcript)
        session.start_desktop()
        session.lay_out_program()
        for name, row in chosen_rows(chosen):
            transcript.append(("--- " + name, []))
            began = time.monotonic()
            try:
                row(session)
                print("PASSED %s (%.1f s)" % (name, time.monotonic() - began))
            except Failure as failure:
                print("FAILED %s: %s" % (name, failure))
                status = 1
                break
    except Failure as failure:
        print("FAILED: %s" % failure)
        status = 1
    finally:
        processes.end_all()
    for label, said in transcript:
        print("%-28s %s" % (label, " | ".join(said)))
    if status:
        for name in sorted(os.listdir(logs)):
            if name == "orca-debug.log":
                continue
            with open(os.path.join(logs, name), errors="replace") as log:
                tail = log.read()[-3000:]
            print("--- %s (end)\n%s" % (name, tail))
    shutil.rmtree(work, ignore_errors=True)
    return status


def isolated(argv):
    """Runs the session in namespaces of its own."""
    # The session bus lives as long as the run inside it.
    become_subreaper()
    try:
        return subprocess.run(["dbus-run-session", "--", sys.executable,
                               os.path.abspath(__file__), "--in-session"] + argv).returncode
    finally:
        end_children()


def other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True).stdout.split()
    return found


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--in-session":
        return run_session(sys.argv[2], sys.argv[3], sys.argv[4:])
    if len(sys.argv) >= 4 and sys.argv[1] == "--isolated":
        return isolated(sys.argv[2:])
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    missing = missing_tools()
    if missing:
        print("not installed: %s: skipped" % ", ".join(missing))
        return SKIPPED
    argv = [os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])] + sys.argv[3:]
    if shutil.which("unshare") and subprocess.run(
            UNSHARE + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
            ).returncode == 0:
        return subprocess.run(UNSHARE + [sys.executable, os.path.abspath(__file__),
                                         "--isolated"] + argv).returncode
    # Two Orcas of one user cannot run at once: without namespaces the
    # shares of the test take turns, and run only where the user's own
    # Orca does not, whose display locks they then also keep clear of.
    turns = os.path.join(tempfile.gettempdir(), "larkspan-orca-test-%d" % os.getuid())
    open(turns, "a").close()
    with locked(turns):
        if other_orcas():
            print("another Orca of this user runs and no user namespace can be made to run the "
                  "test's apart from it (unshare --user failed): skipped")
            return SKIPPED
        print("no user namespace can be made (unshare --user failed): running beside the "
              "user's own desktop")
        become_subreaper()
        try:
            return subprocess.run(["dbus-run-session", "--", sys.executable,
                                   os.path.abspath(__file__), "--in-session"] + argv).returncode
        finally:
            end_children()


if __name__ == "__main__":
    sys.exit(main())
