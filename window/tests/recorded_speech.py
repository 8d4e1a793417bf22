#!/usr/bin/env python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""A speech-dispatcher output module that writes down what it is given to say.

speech-dispatcher starts it as it starts any voice, and talks to it on its
standard input and output: commands, each answered, and for each message
the events of its beginning and its end. It plays nothing: it takes as long
to say a message as a voice would (SECONDS_PER_CHARACTER, about the pace of
espeak-ng at speech-dispatcher's default rate) and can be cut short, so that
what waits behind what can be seen. Each message becomes a line of the file
that RECORDED_SPEECH names, once it begins: "begin", the time of day in
seconds since the epoch (Orca's own log tells the time of day), its kind ("speak", "char", "key", "icon") and its
text without markup; and "end" or "stop" with the time when it ends.
"""

import html
import os
import re
import sys
import threading
import time

SECONDS_PER_CHARACTER = 0.06
VOICES = [("English (America)", "en-US", "none"), ("English (Great Britain)", "en-GB", "none")]


class Module:
    def __init__(self, record):
        self._record = open(record, "a", encoding="utf-8", buffering=1)
        self._lock = threading.Lock()
        self._out = sys.stdout
        self._speaking = None  # (serial, timer)
        self._serial = 0

    def answer(self, *lines):
        with self._lock:
            self._out.write("".join(line + "\n" for line in lines))
            self._out.flush()

    def write(self, *fields):
        with self._lock:
            self._record.write("\t".join(str(field) for field in fields) + "\n")

    def read_block(self):
        lines = []
        for line in sys.stdin:
            line = line.rstrip("\n")
            if line == ".":
                break
            lines.append(line[1:] if line.startswith("..") else line)
        return lines

    def speak(self, kind):
        self.answer("202 OK RECEIVING MESSAGE")
        text = " ".join(self.read_block())
        text = html.unescape(re.sub(r"<[^>]*>", "", text))
        text = " ".join(text.replace("\ue000", "").split())
        self.answer("200 OK SPEAKING")
        self.stop(quiet=True)
        with self._lock:
            self._serial += 1
            serial = self._serial
            timer = threading.Timer(max(len(text), 1) * SECONDS_PER_CHARACTER,
                                    self.ended, [serial])
            self._speaking = (serial, timer)
        self.write("begin", "%.6f" % time.time(), kind, text)
        self.answer("701 BEGIN")
        timer.start()

    def ended(self, serial):
        with self._lock:
            if not self._speaking or self._speaking[0] != serial:
                return
            self._speaking = None
        self.write("end", "%.6f" % time.time())
        self.answer("702 END")

    def stop(self, quiet=False):
        with self._lock:
            speaking, self._speaking = self._speaking, None
        if speaking:
            speaking[1].cancel()
            self.write("stop", "%.6f" % time.time())
            self.answer("703 STOP")
        elif not quiet:
            pass

    def run(self):
        for line in sys.stdin:
            command = line.rstrip("\n")
            if command == "INIT":
                self.answer("299-recorded speech", "299 OK LOADED SUCCESSFULLY")
            elif command in ("SPEAK", "CHAR", "KEY", "SOUND_ICON"):
                self.speak({"SPEAK": "speak", "CHAR": "char", "KEY": "key",
                            "SOUND_ICON": "icon"}[command])
            elif command == "SET":
                self.answer("203 OK RECEIVING SETTINGS")
                self.read_block()
                self.answer("203 OK SETTINGS RECEIVED")
            elif command == "AUDIO":
                self.answer("207 OK RECEIVING AUDIO SETTINGS")
                self.read_block()
                self.answer("203 OK AUDIO INITIALIZED")
            elif command == "LOGLEVEL":
                self.answer("207 OK RECEIVING LOGLEVEL SETTINGS")
                self.read_block()
                self.answer("203 OK LOGLEVEL SET")
            elif command.startswith("LIST VOICES"):
                self.answer(*["200-%s\t%s\t%s" % voice for voice in VOICES],
                            "200 OK VOICE LIST SENT")
            elif command in ("STOP", "PAUSE"):
                self.stop()
            elif command.startswith("DEBUG"):
                self.answer("200 OK DEBUGGING")
            elif command == "QUIT":
                self.stop(quiet=True)
                self.answer("210 OK QUIT")
                return
            else:
                self.answer("300 ERR UNKNOWN COMMAND")


if __name__ == "__main__":
    Module(os.environ["RECORDED_SPEECH"]).run()
