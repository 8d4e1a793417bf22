#!/usr/bin/env python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""Review through the real window, under Xvfb, driven from the keyboard.

    review_window_test.py PROGRAM EXAMPLES_FOLDER NODE REFERENCE_FOLDER
                          [--before PROGRAM] [--screenshots FOLDER]

In a program folder of its own whose current study is the sample
mathematics study, it turns review on with Ctrl+D, steps through the first
card with Enter, grades it with 2, and reads the progress database with
sqlite3: one review of that card, whose next due time is what ts-fsrs (in
REFERENCE_FOLDER, run with NODE) gives a new card graded Good at that
moment, minutes later. 1 on the next card keeps it within the day; once the
program's clock (LARKSPAN_CLOCK_FILE, which the test sets) has moved on ten
minutes, Good on the first card again moves it to days, as ts-fsrs has it.
With review off again, the window's client area is the same to the pixel
as before it was turned on; with --before, also the same as that of the
program named, a build without review. --screenshots keeps pictures of a
review and of the Progress view. Exits 77, which CTest counts as skipped,
where a tool is missing.
"""

import argparse
import os
import shutil

import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WAIT_SECONDS = 120
CAPTION = "Larkspan - Self Study Virtual Educator"
CLIENT = (551, 458)  # the client area, below the menu bar
T0 = 1799139600000  # 2027-01-05 09:00 UTC
MINUTE = 60 * 1000
DAY = 24 * 60 * MINUTE


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def missing_tools():
    return [tool for tool in ["Xvfb", "openbox", "xdotool", "import", "sqlite3"]
            if shutil.which(tool) is None]


def wait_until(holds, what):
    """Waits for `holds` to give something true, looking again and again."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        value = holds()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


class Session:
    def __init__(self, work):
        self.work = work
        self.started = []
        self.env = dict(os.environ, HOME=os.path.join(work, "home"),
                        XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
                        XDG_CONFIG_HOME=os.path.join(work, "home", "config"),
                        XDG_DATA_HOME=os.path.join(work, "home", "data"),
                        QT_QPA_PLATFORM="xcb", TZ="UTC", LC_ALL="C.UTF-8",
                        LARKSPAN_CLOCK_FILE=os.path.join(work, "clock"))
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            self.env.pop(name, None)
        for folder in (self.env["HOME"], self.env["XDG_RUNTIME_DIR"]):
            os.makedirs(folder, 0o700, exist_ok=True)
        self.set_clock(T0)

    def set_clock(self, now):
        path = self.env["LARKSPAN_CLOCK_FILE"]
        with open(path + ".new", "w") as clock:
            clock.write("%d\n" % now)
        os.replace(path + ".new", path)

    def start(self, name, args, **options):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        process = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, **options)
        self.started.append((name, process, log))
        return process

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def end_all(self):
        for _, process, log in reversed(self.started):
            self.stop(process)
            log.close()

    def display(self):
        read_end, write_end = os.pipe()
        # Without -noreset, Xvfb starts itself afresh whenever its last
        # client leaves, and a client that comes meanwhile may be turned away.
        self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                            "-nolisten", "tcp", "-noreset"], pass_fds=[write_end])
        os.close(write_end)
        with os.fdopen(read_end) as named:
            number = named.readline().strip()
        check(number, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.start("openbox", ["openbox"])
        # A window mapped before openbox manages the screen never gets the
        # focus, and a busy machine starts openbox late.
        wait_until(lambda: b"claims not to support" not in self.run(
            ["xdotool", "getactivewindow"]).stderr, "openbox to manage the screen")

    def run(self, args, **options):
        return subprocess.run(args, env=self.env, capture_output=True, **options)

    def keys(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys), check=True)

    def screen(self):
        """The whole screen, 1024 x 768 RGB bytes."""
        shot = self.run(["import", "-window", "root", "-depth", "8", "rgb:-"])
        return shot.stdout if shot.returncode == 0 else b""

    def save_window(self, path, window):
        self.run(["import", "-window", window, path], check=True)


def crop(screen, box):
    x, y, width, height = box
    rows = [screen[((y + row) * 1024 + x) * 3:((y + row) * 1024 + x + width) * 3]
            for row in range(height)]
    return b"".join(rows)


class Program:
    """Larkspan in a program folder of its own, on the session's display."""

    def __init__(self, session, executable, examples, name):
        self.session = session
        self.folder = os.path.join(session.work, name)
        library = os.path.join(self.folder, "QNA")
        os.makedirs(library)
        shutil.copy(executable, os.path.join(self.folder, "larkspan"))
        for entry in os.listdir(examples):
            if entry.endswith(".qna"):
                shutil.copy(os.path.join(examples, entry), library)
        shutil.copytree(os.path.join(examples, "pictures"), os.path.join(library, "pictures"))
        shutil.copy(os.path.join(library, "mathematics.qna"),
                    os.path.join(self.folder, "default.ini"))
        self.process = session.start(name, [os.path.join(self.folder, "larkspan")],
                                     cwd=self.folder)
        self.window = wait_until(self.find_window, "the window")
        self.session.run(["xdotool", "windowactivate", "--sync", self.window], timeout=WAIT_SECONDS)

    @property
    def client_box(self):
        x, y, width, height = self.geometry()
        return (x, y + height - CLIENT[1], CLIENT[0], CLIENT[1])

    def find_window(self):
        check(self.process.poll() is None, "the program ended by itself")
        found = self.session.run(["xdotool", "search", "--name", "^%s$" % CAPTION])
        windows = found.stdout.decode().split()
        return windows[0] if windows else None

    def geometry(self):
        shell = self.session.run(["xdotool", "getwindowgeometry", "--shell", self.window],
                                 check=True).stdout.decode()
        values = dict(line.split("=", 1) for line in shell.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def settled_client(self, unlike=None, after="it started"):
        """The client area once it shows the same twice running (and is not
        `unlike`): the window has drawn what the last event did."""
        last = [None]

        def settled():
            now = crop(self.session.screen(), self.client_box)
            # A window not yet drawn, or not yet where it was placed, shows
            # one colour.
            drawn = len(set(now[i:i + 3] for i in range(0, len(now), 3 * 97))) > 1
            same = drawn and now == last[0] and now != unlike
            last[0] = now
            return now if same else None
        return wait_until(settled, "the window to settle after " + after)

    def sql(self, query):
        database = os.path.join(self.folder, "progress.sqlite")
        if not os.path.exists(database):
            return ""
        answer = self.session.run(["sqlite3", "-readonly", database, query])
        return answer.stdout.decode().strip() if answer.returncode == 0 else ""

    def wait_for_reviews(self, count):
        wait_until(lambda: self.sql("SELECT count(*) FROM review_log") == str(count),
                   "%d reviews in the database" % count)


def reference(node, folder, history):
    """What ts-fsrs makes of a new card after `history`, (time, grade) pairs,
    with the fuzz on and 90% retention, as review schedules."""
    line = "1 0.9 " + " ".join("%d %d" % step for step in history)
    answer = subprocess.run([node, os.path.abspath(os.path.join(folder, "fsrs_reference.cjs"))],
                            input=line + "\n", capture_output=True, text=True,
                            cwd=os.path.abspath(folder), check=True)
    fields = answer.stdout.strip().split(" | ")[-1].split()
    return {"state": int(fields[0]), "due": int(fields[1]), "stability": float(fields[2]),
            "difficulty": float(fields[3]), "scheduled_days": int(fields[4])}


def progress_of(program, position):
    row = program.sql("SELECT p.state, p.due, p.stability, p.difficulty, p.scheduled_days "
                      "FROM progress p JOIN study_card s ON s.card = p.card "
                      "WHERE s.position = %d" % position)
    check(row, "no progress of card %d: %s" % (position + 1, row))
    state, due, stability, difficulty, scheduled = row.split("|")
    return {"state": int(state), "due": int(due), "stability": float(stability),
            "difficulty": float(difficulty), "scheduled_days": int(scheduled)}


def same_progress(found, expected, what):
    for key in ("state", "due", "scheduled_days"):
        check(found[key] == expected[key], "%s: %s is %s, ts-fsrs gives %s"
              % (what, key, found[key], expected[key]))
    for key in ("stability", "difficulty"):
        check(abs(found[key] - expected[key]) <= 1e-6 * max(1, abs(expected[key])),
              "%s: %s is %s, ts-fsrs gives %s" % (what, key, found[key], expected[key]))


def run(arguments, session):
    session.display()
    if arguments.before:
        before = Program(session, arguments.before, arguments.examples, "before")
        without_review = before.settled_client()
        session.stop(before.process)

    program = Program(session, arguments.program, arguments.examples, "program")
    at_start = program.settled_client()
    if arguments.before:
        if at_start != without_review and arguments.screenshots:
            for name, pixels in (("without-review", without_review), ("at-start", at_start)):
                with open(os.path.join(arguments.screenshots, name + ".rgb"), "wb") as raw:
                    raw.write(pixels)
        check(at_start == without_review,
              "the window differs from the window of the build without review")
    transcript = ["the window at start is the same as without review" if arguments.before
                  else "the window at start shown"]

    # Review on: the first card's question, then its answer.
    session.keys("ctrl+d")
    wait_until(lambda: program.sql("SELECT count(*) FROM study_card") == "3",
               "review to note the study's three cards")
    question = program.settled_client(unlike=at_start, after="Ctrl+D")
    session.keys("Return")
    program.settled_client(unlike=question, after="Return on the question")
    if arguments.screenshots:
        session.save_window(os.path.join(arguments.screenshots, "review.png"), program.window)
    session.keys("2")
    program.wait_for_reviews(1)
    log = program.sql("SELECT time, grade, state_before, state_after, "
                      "card = (SELECT card FROM study_card WHERE position = 0) FROM review_log")
    check(log == "%d|3|0|1|1" % T0, "the review log holds " + log)
    first = progress_of(program, 0)
    same_progress(first, reference(arguments.node, arguments.reference, [(T0, 3)]),
                  "the first card graded Good")
    check(first["due"] - T0 < 60 * MINUTE, "Good on a new card is due %d ms later"
          % (first["due"] - T0))
    transcript.append("Good on the first card: due %d minutes later, as ts-fsrs has it"
                      % ((first["due"] - T0) // MINUTE))

    # The next card, its answers and picture, then Again.
    session.keys("Return", "Return", "Return", "1")
    program.wait_for_reviews(2)
    second = progress_of(program, 1)
    same_progress(second, reference(arguments.node, arguments.reference, [(T0, 1)]),
                  "the second card graded Again")
    check(second["due"] - T0 < DAY, "Again keeps the card within the day")
    transcript.append("Again on the second card: due %d minute(s) later"
                      % ((second["due"] - T0) // MINUTE))

    # Ten minutes on: the third card Good, the second (due longest) Good,
    # and the first Good again, which moves it to days.
    later = T0 + 10 * MINUTE
    session.set_clock(later)
    session.keys("Return", "2")
    program.wait_for_reviews(3)
    session.keys("Return", "Return", "Return", "2")
    program.wait_for_reviews(4)
    session.keys("Return", "2")
    program.wait_for_reviews(5)
    again = progress_of(program, 0)
    same_progress(again, reference(arguments.node, arguments.reference, [(T0, 3), (later, 3)]),
                  "the first card graded Good again")
    check(again["due"] - later >= DAY and again["scheduled_days"] >= 1,
          "Good again is due %d ms later" % (again["due"] - later))
    transcript.append("Good again on the first card: due in %d days, as ts-fsrs has it"
                      % again["scheduled_days"])

    # The Progress view, from the keyboard.
    if arguments.screenshots:
        session.keys("alt+r", "p")
        found = wait_until(lambda: session.run(["xdotool", "search", "--name",
                                                "^Progress$"]).stdout.decode().split(),
                           "the Progress view")
        geometry = session.run(["xdotool", "getwindowgeometry", "--shell", found[0]],
                               check=True).stdout.decode()
        values = dict(line.split("=", 1) for line in geometry.split())
        box = tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        last = [None]

        def settled():
            now = crop(session.screen(), box)
            same = now == last[0]
            last[0] = now
            return same
        wait_until(settled, "the Progress view to settle")
        session.save_window(os.path.join(arguments.screenshots, "progress.png"), found[0])
        session.keys("Escape")
        wait_until(lambda: not session.run(["xdotool", "search", "--name",
                                            "^Progress$"]).stdout.decode().split(),
                   "the Progress view to close")

    # Review off: the window as it was.
    session.keys("ctrl+d")
    last = [None]

    def as_before():
        now = crop(session.screen(), program.client_box)
        return now == at_start
    wait_until(as_before, "the window with review off to be as it was at start")
    transcript.append("review off: the client area is the same to the pixel as before")
    session.stop(program.process)
    for line in transcript:
        print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("examples")
    parser.add_argument("node")
    parser.add_argument("reference")
    parser.add_argument("--before")
    parser.add_argument("--screenshots")
    arguments = parser.parse_args()
    missing = missing_tools()
    if not os.path.exists(arguments.node):
        missing.append("node")
    if missing:
        print("not installed: %s: skipped" % ", ".join(missing))
        return SKIPPED
    work = tempfile.mkdtemp(prefix="larkspan-review-")
    session = Session(work)
    status = 0
    try:
        run(arguments, session)
    except Failure as failure:
        print("FAILED: %s" % failure)
        status = 1
    finally:
        session.end_all()
    if status:
        for name in sorted(os.listdir(work)):
            if name.endswith(".log"):
                with open(os.path.join(work, name), errors="replace") as log:
                    print("--- %s (end)\n%s" % (name, log.read()[-3000:]))
    shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
