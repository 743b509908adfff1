#!/usr/bin/python3
"""Asks an X window to close as a window manager's close button does: a
WM_PROTOCOLS client message with WM_DELETE_WINDOW, sent to the window.

    close_window.py WINDOW_ID     (DISPLAY names the server)
"""
import ctypes
import sys

# The shared part beside this script, without leaving compiled files there.
sys.dont_write_bytecode = True
from xlib import XEvent, load, open_display

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


def main():
    window = int(sys.argv[1], 0)
    x = load()
    display = open_display(x, "close_window")
    if not display:
        return 1
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    if not x.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event)):
        return 1
    x.XSync(display, 0)
    x.XCloseDisplay(display)
    return 0


if __name__ == "__main__":
    sys.exit(main())
