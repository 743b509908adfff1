#!/usr/bin/python3
"""The X clipboard (the CLIPBOARD selection) as another program sees it.

    clipboard.py get             prints the clipboard's text (UTF-8); exit
                                 status 1 when nobody holds text
    clipboard.py set TEXT SECS   takes the clipboard with TEXT and hands it
                                 to whoever asks, for SECS seconds or until
                                 another program takes the clipboard

DISPLAY names the server.
"""
import ctypes
import sys
import time

# The shared part beside this script, without leaving compiled files there.
sys.dont_write_bytecode = True
from xlib import XEvent, load, open_display

SELECTION_CLEAR = 29
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0
ANY_PROPERTY_TYPE = 0
XA_ATOM = 4
NONE = 0


def get(x, display, window, clipboard, utf8):
    prop = x.XInternAtom(display, b"PX_CLIPBOARD_PROBE", 0)
    x.XConvertSelection(display, clipboard, utf8, prop, window, 0)
    x.XFlush(display)
    until = time.monotonic() + 3.0
    event = XEvent()
    while time.monotonic() < until:
        if not x.XPending(display):
            time.sleep(0.005)
            continue
        x.XNextEvent(display, ctypes.byref(event))
        if event.type != SELECTION_NOTIFY:
            continue
        if event.xselection.property == NONE:
            return 1
        kind = ctypes.c_ulong()
        fmt = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        x.XGetWindowProperty(display, window, prop, 0, 1 << 20, 1, ANY_PROPERTY_TYPE,
                             ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count),
                             ctypes.byref(after), ctypes.byref(data))
        if not data.value:
            return 1
        text = ctypes.string_at(data.value, count.value)
        x.XFree(data)
        sys.stdout.buffer.write(text)
        return 0
    print("clipboard: no answer from the clipboard's owner", file=sys.stderr)
    return 1


def serve(x, display, window, clipboard, utf8, text, seconds):
    targets = x.XInternAtom(display, b"TARGETS", 0)
    string = 31  # XA_STRING
    x.XSetSelectionOwner(display, clipboard, window, 0)
    x.XSync(display, 0)
    if x.XGetSelectionOwner(display, clipboard) != window:
        return 1
    print("ready", flush=True)
    until = time.monotonic() + seconds
    event = XEvent()
    data = text.encode("utf-8")
    while time.monotonic() < until:
        if not x.XPending(display):
            time.sleep(0.005)
            continue
        x.XNextEvent(display, ctypes.byref(event))
        if event.type == SELECTION_CLEAR:
            return 0
        if event.type != SELECTION_REQUEST:
            continue
        request = event.xselectionrequest
        answer = XEvent()
        answer.xselection.type = SELECTION_NOTIFY
        answer.xselection.requestor = request.requestor
        answer.xselection.selection = request.selection
        answer.xselection.target = request.target
        answer.xselection.time = request.time
        answer.xselection.property = request.property
        if request.target in (utf8, string):
            x.XChangeProperty(display, request.requestor, request.property, request.target, 8,
                              PROP_MODE_REPLACE, data, len(data))
        elif request.target == targets:
            atoms = (ctypes.c_ulong * 3)(targets, utf8, string)
            x.XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                              PROP_MODE_REPLACE, atoms, 3)
        else:
            answer.xselection.property = NONE
        x.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(answer))
        x.XFlush(display)
    return 0


def main():
    x = load()
    display = open_display(x, "clipboard")
    if not display:
        return 1
    window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    clipboard = x.XInternAtom(display, b"CLIPBOARD", 0)
    utf8 = x.XInternAtom(display, b"UTF8_STRING", 0)
    if sys.argv[1:2] == ["get"]:
        status = get(x, display, window, clipboard, utf8)
    elif sys.argv[1:2] == ["set"] and len(sys.argv) == 4:
        status = serve(x, display, window, clipboard, utf8, sys.argv[2], float(sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        status = 2
    x.XCloseDisplay(display)
    return status


if __name__ == "__main__":
    sys.exit(main())
