#!/usr/bin/env python3
"""A click through tmux: uidemo in a tmux pane, a tmux client on a pseudo-
terminal of our own, and the bytes a terminal sends for a click written to
the client, as a user's mouse would. tmux reads them as its own mouse event
and passes it to the pane only because uidemo asked for mouse reports; the
menu line clicked opens its demonstration. After the program ends (pane
kept) the pane's mouse modes are off again.

    click_test.py UIDEMO
"""
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

uidemo = sys.argv[1]
socket = "qb-click-%d" % os.getpid()


def tmux(*args):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args],
                          capture_output=True, text=True, check=False).stdout


def pane_text():
    return tmux("capture-pane", "-p", "-t", "click")


def pane_mouse_flags():
    return tmux("display", "-p", "-t", "click",
                "#{mouse_standard_flag}#{mouse_sgr_flag}").strip()


def wait_for(what, seconds=5.0):
    end = time.time() + seconds
    while time.time() < end:
        if what(): return True
        time.sleep(0.05)
    return False


def fail(message):
    print(message)
    print(pane_text())
    sys.exit(1)


work = tempfile.mkdtemp(prefix="qb_tmux_click.")
tmux("new-session", "-d", "-s", "click", "-x", "80", "-y", "25", "-c", work,
     "sh -c '%s; echo ENDED; sleep 30'" % uidemo)
client = None
try:
    if not wait_for(lambda: "PRESS SPACE BAR" in pane_text()): fail("no title")
    tmux("send-keys", "-t", "click", " ")
    if not wait_for(lambda: "MAIN MENU" in pane_text()): fail("no menu")
    if pane_mouse_flags() != "11": fail("mouse modes of the pane: " + pane_mouse_flags())

    client, fd = pty.fork()
    if client == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp("tmux", ["tmux", "-L", socket, "attach", "-t", "click"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 26, 80, 0, 0))
    seen = b""

    def drain(seconds):
        global seen
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    seen += os.read(fd, 65536)
                except OSError:
                    return

    drain(1.0)
    if b"\x1b[?1006h" not in seen: fail("the tmux client did not turn its terminal's mouse on")
    # Line 1 of the menu, row 8; a press, then its release on the same cell.
    os.write(fd, b"\x1b[<0;30;8M")
    drain(0.1)
    os.write(fd, b"\x1b[<0;30;8m")
    if not wait_for(lambda: drain(0.05) or "COMMAND" in pane_text()):
        fail("the click on line 1 did not open the instructions")
    tmux("send-keys", "-t", "click", " ")
    if not wait_for(lambda: "MAIN MENU" in pane_text()): fail("no menu after the instructions")
    tmux("send-keys", "-t", "click", "Escape")
    if not wait_for(lambda: "QUIT NOW?" in pane_text()): fail("no quit question")
    tmux("send-keys", "-t", "click", "y")
    if not wait_for(lambda: "ENDED" in pane_text()): fail("uidemo did not end")
    if pane_mouse_flags() != "00": fail("mouse modes left on: " + pane_mouse_flags())
    print("a click through tmux opened the instructions; mouse modes off after the end")
finally:
    if client:
        try:
            os.kill(client, 9)
            os.waitpid(client, 0)
        except OSError:
            pass
    tmux("kill-server")
    subprocess.run(["rm", "-rf", work], check=False)
