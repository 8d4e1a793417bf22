#!/usr/bin/env python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""Studies with the keyboard alone under the Orca screen reader.

    screen_reader_test.py PROGRAM EXAMPLES_FOLDER

On a private D-Bus session it starts the accessibility bus, Xvfb on a
display of its own, openbox and Orca, whose speech server writes down what
it would say (recorded_speech.py beside this file); then the program, in a
program folder of its own that holds the sample studies and one whose
picture is missing. It drives the window with keys, as a blind user would,
and checks what Orca says: each step's card, the speed list's value, the
auto-play state after Start and Stop/Pause, a study loaded by Enter in the
Studies list, the picture's name, where the focus goes when a picture hides
the text area, and that a review of the window reads the not-available
notice only while it can be seen. It prints what Orca said at each step.
Exits 77, which CTest counts as skipped, where a tool is missing.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
WAIT_SECONDS = 15

BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
NOTICE = "The Image Requested in this study is not available"
LOST_STUDY = b"LOST PICTURE:\r\nQ-Where is the picture\r\nP-pictures/lost.jpg\r\n"


class Failure(Exception):
    pass


def missing_tools():
    missing = [tool for tool in ["orca", "Xvfb", "openbox", "xdotool", "dbus-run-session",
                                 "dbus-send"] if shutil.which(tool) is None]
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


class Processes:
    """What the test starts, each ended by its own id at the end."""

    def __init__(self, logs):
        self._logs = logs
        self._started = []

    def start(self, name, args, env, **options):
        log = open(os.path.join(self._logs, name + ".log"), "wb")
        process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, **options)
        self._started.append((name, process, log))
        return process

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


class Speech:
    """What Orca gave its speech server to say, in order."""

    def __init__(self, record, processes):
        self._record = record
        self._processes = processes

    def said(self):
        try:
            with open(self._record, encoding="utf-8") as record:
                lines = record.read().splitlines()
        except FileNotFoundError:
            return []
        return [line.split("\t", 1)[1] for line in lines if line.startswith("speak\t")]

    def mark(self):
        return len(self.said())

    def since(self, mark):
        return self.said()[mark:]

    def wait_for(self, *texts, since=0):
        """Waits until each of `texts` is part of something said after `since`."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            said = self.since(since)
            if all(any(text in utterance for utterance in said) for text in texts):
                return said
            if time.monotonic() > deadline:
                raise Failure("Orca did not say %s; it said %s" % (list(texts), said))
            self._processes.check_running()
            time.sleep(0.05)


class Study:
    """The program under Orca, driven from the keyboard."""

    def __init__(self, speech, display, transcript):
        self.speech = speech
        self._display = display
        self.transcript = transcript

    def press(self, keys, *expected, label=None):
        """Presses `keys` and waits until Orca has said each of `expected`."""
        mark = self.speech.mark()
        subprocess.run(["xdotool", "key", "--delay", "40"] + keys.split(),
                       env=dict(os.environ, DISPLAY=self._display), check=True)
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


def run_session(program, examples):
    become_subreaper()
    work = tempfile.mkdtemp(prefix="larkspan-orca-")
    logs = os.path.join(work, "logs")
    os.mkdir(logs)
    processes = Processes(logs)
    transcript = []
    try:
        run(program, examples, work, processes, transcript)
        status = 0
    except Failure as failure:
        print("FAILED: %s" % failure)
        status = 1
    finally:
        processes.end_all()
    for label, said in transcript:
        print("%-28s %s" % (label, " | ".join(said)))
    if status:
        for name in sorted(os.listdir(logs)):
            with open(os.path.join(logs, name), errors="replace") as log:
                tail = log.read()[-3000:]
            print("--- %s (end)\n%s" % (name, tail))
    shutil.rmtree(work, ignore_errors=True)
    return status


def run(program, examples, work, processes, transcript):
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    for folder in (home, runtime):
        os.mkdir(folder, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               GSETTINGS_BACKEND="memory")
    for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_ACCESSIBILITY",
                 "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)

    # Xvfb picks a free display and names it on the pipe.
    read_end, write_end = os.pipe()
    processes.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             "1024x768x24", "-nolisten", "tcp"], env, pass_fds=[write_end])
    os.close(write_end)
    with os.fdopen(read_end) as named:
        number = named.readline().strip()
    check(number, "Xvfb did not start")
    env["DISPLAY"] = ":" + number

    # Started here rather than by D-Bus activation, so that it ends with
    # the test, and with it the bus and registry it started.
    launcher = next(path for path in BUS_LAUNCHERS if os.access(path, os.X_OK))
    processes.start("at-spi-bus-launcher", [launcher, "--launch-immediately"], env)
    deadline = time.monotonic() + WAIT_SECONDS
    while b"true" not in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            env=env, capture_output=True).stdout:
        check(time.monotonic() < deadline, "the accessibility bus did not start")
        processes.check_running()
        time.sleep(0.05)

    processes.start("openbox", ["openbox"], env)

    speech_folder = os.path.join(work, "speech")
    prefs = os.path.join(work, "orca")
    os.mkdir(speech_folder)
    os.mkdir(prefs)
    shutil.copy(os.path.join(HERE, "recorded_speech.py"), speech_folder)
    with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
        settings.write("""{
 "general": {"speechServerFactory": "recorded_speech",
             "speechFactoryModules": ["recorded_speech"],
             "enableSpeech": true, "enableTutorialMessages": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}
}
""")
    record = os.path.join(work, "speech.txt")
    orca_env = dict(env, PYTHONPATH=speech_folder, RECORDED_SPEECH=record,
                    PYTHONDONTWRITEBYTECODE="1")
    processes.start("orca", ["orca", "-u", prefs, "--debug-file",
                             os.path.join(work, "logs", "orca-debug.log")], orca_env)
    speech = Speech(record, processes)
    speech.wait_for("Screen reader on")

    folder = os.path.join(work, "program")
    library = os.path.join(folder, "QNA")
    os.makedirs(os.path.join(library, "pictures"))
    shutil.copy(program, os.path.join(folder, "larkspan"))
    for name in os.listdir(examples):
        if name.endswith(".qna"):
            shutil.copy(os.path.join(examples, name), library)
    shutil.copytree(os.path.join(examples, "pictures"), os.path.join(library, "pictures"),
                    dirs_exist_ok=True)
    with open(os.path.join(library, "lost.qna"), "wb") as lost:
        lost.write(LOST_STUDY)
    with open(os.path.join(folder, "default.ini"), "wb") as current:
        current.write(LOST_STUDY)

    mark = speech.mark()
    processes.start("larkspan", [os.path.join(folder, "larkspan")], env, cwd=folder)
    transcript.append(("start", speech.wait_for("Larkspan - Self Study Virtual Educator",
                                                "Step push button", since=mark)))
    study = Study(speech, env["DISPLAY"], transcript)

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
    with open(os.path.join(examples, "mathematics.qna"), "rb") as sample:
        mathematics = sample.read()
    study.press("Return", "MATHEMATICS:", label="Return on mathematics.qna")
    with open(os.path.join(folder, "default.ini"), "rb") as current:
        check(current.read() == mathematics, "Enter did not make mathematics the current study")

    # Every step of the sample mathematics study, from the Step button.
    study.press("Tab", "Refresh push button")
    study.press("Tab", "Step push button")
    for card in ["MATHEMATICS:", "Question: How much is 1 + 1", "Answer: 1+1 = 2",
                 "Question: Name 2 ways to get the number 10", "Answer: 1. 5+5=10",
                 "Answer: 2. 7+3=10", "Question: What is half of 30", "Answer: 15",
                 "THE STUDY HAS ENDED BUT WILL RESTART"]:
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
    said = speech.wait_for("Picture: larkspur.jpg", "Step push button", since=mark)
    transcript.append(("auto-play step", said))
    check(not any("Studies" in utterance for utterance in said),
          "the focus went to the Studies list: %s" % said)
    study.press("Tab", "Start push button")
    study.press("Tab", "Auto-play interval")
    study.press("Tab", "Stop/Pause push button")
    study.press("space", "Auto-play stopped")

    # Review from the keyboard: the due count with the first card, each
    # answer and picture as a step says it, then the grade prompt, the
    # grade and when the card comes back, and review off again.
    study.press("shift+Tab", "Auto-play interval")
    study.press("shift+Tab", "Start push button")
    study.press("shift+Tab", "Step push button")
    study.press("ctrl+d", "2 cards are due in FLOWERS. Question: Which flower has tall spikes",
                label="Ctrl+D")
    study.press("Return", "Answer: The larkspur", label="Step")
    study.press("Return", "Picture: larkspur.jpg. Grade: 1 Again, 2 Good", label="Step")
    study.press("2", "Good: next in 10 minutes. Question: Is the larkspur safe to eat",
                label="2")
    study.press("ctrl+d", "Review off", label="Ctrl+D")
    processes.check_running()


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--in-session":
        return run_session(sys.argv[2], sys.argv[3])
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = missing_tools()
    if missing:
        print("not installed: %s: skipped" % ", ".join(missing))
        return SKIPPED
    # The session bus lives as long as the run inside it.
    become_subreaper()
    try:
        return subprocess.run(["dbus-run-session", "--", sys.executable,
                               os.path.abspath(__file__), "--in-session",
                               os.path.abspath(sys.argv[1]),
                               os.path.abspath(sys.argv[2])]).returncode
    finally:
        end_children()


if __name__ == "__main__":
    sys.exit(main())
