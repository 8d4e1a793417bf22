#!/usr/bin/python3

# SPDX-FileCopyrightText: the Larkspan developers
#
# SPDX-License-Identifier: MIT

"""A clipboard manager of the test's own on an X display, as the desktop's
takes over what a program still holds on the clipboard as it ends (the
freedesktop.org clipboard manager protocol): it owns CLIPBOARD_MANAGER, and
when a program asks it to save its clipboard (SAVE_TARGETS), it reads the
clipboard's text from that program and says on standard output

    saved TEXT

Says "ready" once it owns CLIPBOARD_MANAGER; ends at the end of its
standard input. Through libX11 itself (ctypes), so that it needs nothing
beyond the X libraries that every X client has.

    clipboard_manager.py       (on the display that DISPLAY names)
"""

import ctypes
import ctypes.util
import os
import select
import sys
import threading

NONE = 0
CURRENT_TIME = 0
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
ANY_PROPERTY_TYPE = 0


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", SelectionRequest), ("selection", Selection),
                ("pad", ctypes.c_long * 24)]


def load_x11():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_ulong]
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XConvertSelection.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    return x


class Manager:
    def __init__(self, x, display):
        self.x = x
        self.display = display
        self.window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1,
                                            0, 0, 0)
        atom = lambda name: x.XInternAtom(display, name.encode(), 0)
        self.manager = atom("CLIPBOARD_MANAGER")
        self.save_targets = atom("SAVE_TARGETS")
        self.clipboard = atom("CLIPBOARD")
        self.utf8 = atom("UTF8_STRING")
        self.saved = atom("LARKSPAN_SAVED")

    def own(self):
        self.x.XSetSelectionOwner(self.display, self.manager, self.window, CURRENT_TIME)
        self.x.XFlush(self.display)
        return self.x.XGetSelectionOwner(self.display, self.manager) == self.window

    def next_event(self):
        while not self.x.XPending(self.display):
            select.select([self.x.XConnectionNumber(self.display)], [], [], 1.0)
        event = Event()
        self.x.XNextEvent(self.display, ctypes.byref(event))
        return event

    def clipboard_text(self):
        self.x.XConvertSelection(self.display, self.clipboard, self.utf8, self.saved, self.window,
                                 CURRENT_TIME)
        self.x.XFlush(self.display)
        while True:
            event = self.next_event()
            if event.type == SELECTION_NOTIFY and event.selection.requestor == self.window:
                break
            if event.type == SELECTION_REQUEST:
                self.answer(event.request, NONE)
        if event.selection.property == NONE:
            return None
        kind = ctypes.c_ulong()
        form = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        self.x.XGetWindowProperty(self.display, self.window, self.saved, 0, 1 << 20, 1,
                                  ANY_PROPERTY_TYPE, ctypes.byref(kind), ctypes.byref(form),
                                  ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if not data.value:
            return None
        text = ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
        self.x.XFree(data)
        return text

    def answer(self, request, property):
        reply = Event()
        reply.selection.type = SELECTION_NOTIFY
        reply.selection.display = self.display
        reply.selection.requestor = request.requestor
        reply.selection.selection = request.selection
        reply.selection.target = request.target
        reply.selection.property = property
        reply.selection.time = request.time
        self.x.XSendEvent(self.display, request.requestor, 0, 0, ctypes.byref(reply))
        self.x.XFlush(self.display)

    def serve(self):
        while True:
            event = self.next_event()
            if event.type != SELECTION_REQUEST:
                continue
            request = event.request
            if request.selection == self.manager and request.target == self.save_targets:
                text = self.clipboard_text()
                if text is not None:
                    print("saved " + text, flush=True)
                self.answer(request, request.property)
            else:
                self.answer(request, NONE)


def main():
    x = load_x11()
    display = x.XOpenDisplay(None)
    if not display:
        print("cannot open the display " + os.environ.get("DISPLAY", "(none)"), file=sys.stderr)
        return 1
    manager = Manager(x, display)
    if not manager.own():
        print("another program is the clipboard manager", file=sys.stderr)
        return 1
    print("ready", flush=True)
    threading.Thread(target=manager.serve, daemon=True).start()
    sys.stdin.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
