# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""A speech server for Orca that writes down what it is given to say.

Orca imports the module that its settings name as its speech server factory
from its own package or from Python's path, so the screen-reader test puts
this file on PYTHONPATH and names it. Each utterance becomes one line of the
file that RECORDED_SPEECH names: its kind ("speak", "key", "character"), a
tab, and the text.
"""

import os

from orca import speechserver


class SpeechServer(speechserver.SpeechServer):
    _only = None

    @staticmethod
    def getFactoryName():
        return "Recorded speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._only is None:
            SpeechServer._only = SpeechServer()
        return SpeechServer._only

    @staticmethod
    def shutdownActiveServers():
        if SpeechServer._only is not None:
            SpeechServer._only.shutdown()

    def __init__(self):
        super().__init__()
        self._record = open(os.environ["RECORDED_SPEECH"], "a", encoding="utf-8",
                            buffering=1)

    def _write(self, kind, text):
        if self._record.closed:
            return
        said = " ".join(str(text).split())
        if said:
            self._record.write("%s\t%s\n" % (kind, said))

    def getInfo(self):
        return [self.getFactoryName(), "recorded"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._write("speak", text)

    def speakCharacter(self, character, acss=None):
        self._write("character", character)

    def speakKeyEvent(self, event, acss=None):
        self._write("key", event.getKeyName())

    def sayAll(self, utteranceIterator, progressCallback):
        for context, _ in utteranceIterator:
            self._write("speak", context.utterance)

    def shutdown(self):
        self._record.close()
        SpeechServer._only = None
