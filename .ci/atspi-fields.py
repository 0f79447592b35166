#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the running program through the desktop's accessibility bus (AT-SPI), as a screen reader
# does: the fields are combo boxes, collapsed until Alt+Down drops the list; the dropped list is
# a list whose items are the entries, and the one the arrow keys highlight is announced; the
# prompt's text box is named by its label.
#
#   .ci/atspi-fields.py PROGRAM
#
# Needs an X display (Xvfb), a session bus with the accessibility bus (dbus-run-session), xdotool
# and python3-pyatspi. The program starts in a scratch folder holding three pairs.
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 20.0


def fail(message):
    print("atspi-fields: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, timeout=TIMEOUT):
    """What `probe` finds within `timeout` seconds; fails at the full timeout, else None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes under the reader while the program works
            found = None
        if found:
            return found
        time.sleep(0.1)
    if timeout < TIMEOUT:
        return None
    fail("no " + what + " within %d s" % timeout)


def text_box(node):
    return find(node, pyatspi.ROLE_TEXT) or find(node, pyatspi.ROLE_ENTRY)


def find(node, role, name=None):
    return pyatspi.findDescendant(
        node, lambda n: n.getRole() == role and (name is None or n.name == name))


def has(node, state):
    return node.getState().contains(state)


def keys(window_id, *names):
    # Typed at the keyboard (XTEST), into the window that has the focus.
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=False)
    subprocess.run(["xdotool", "key", *names], check=True)
    time.sleep(0.3)


def main():
    program = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp()
    for name, text in (("Phrase.log", b"apple\r\npear\r\nplum\r\n"),
                       ("Mean.log", b"alma\r\nkorte\r\nszilva\r\n")):
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(text)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               HOME=scratch, XDG_DATA_HOME=os.path.join(scratch, "data"),
               XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    started = subprocess.Popen([program], cwd=scratch, env=env)
    announced = []

    def heard(event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_LIST_ITEM:
            announced.append(event.source.name)

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused",
                                           "object:state-changed:selected")
    try:
        name = os.path.basename(program)
        app = wait_for("application " + name + " on the bus", lambda: next(
            (a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.name == name),
            None))
        field = wait_for("combo box Field 1", lambda: find(app, pyatspi.ROLE_COMBO_BOX, "Field 1"))
        wait_for("Field 2", lambda: find(app, pyatspi.ROLE_COMBO_BOX, "Field 2"))
        if not has(field, pyatspi.STATE_COLLAPSED) or has(field, pyatspi.STATE_EXPANDED):
            fail("Field 1 is not collapsed at start")
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(started.pid),
                                 "--name", "Word, Phrase"], check=True, capture_output=True,
                                text=True).stdout.split()[0]

        # The keys go where the keyboard is: wait until Field 1's text box has it (the window
        # is up and active), and give the busy machine a second try at the key.
        wait_for("focused text box in Field 1",
                 lambda: has(text_box(field), pyatspi.STATE_FOCUSED))
        for attempt in range(3):
            keys(window, "alt+Down")
            if wait_for("expanded Field 1", lambda: has(field, pyatspi.STATE_EXPANDED),
                        timeout=5.0 if attempt < 2 else TIMEOUT):
                break
        entries = find(field, pyatspi.ROLE_LIST)
        if entries is None:
            fail("Field 1 holds no list")
        items = [entries.getChildAtIndex(i) for i in range(entries.childCount)]
        names = [item.name for item in items if item.getRole() == pyatspi.ROLE_LIST_ITEM]
        if names != ["apple", "pear", "plum"]:
            fail("the dropped list's items are %r" % names)

        # The arrow keys move the highlight; the reader is told of each item it reaches.
        keys(window, "Down")
        keys(window, "Down")
        deadline = time.monotonic() + TIMEOUT
        while "plum" not in announced and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.05)
        if "pear" not in announced or "plum" not in announced:
            fail("highlighted items announced: %r" % announced)
        if not has(items[2], pyatspi.STATE_SELECTED):
            fail("the highlighted item plum is not selected")

        keys(window, "Escape")
        wait_for("collapsed Field 1", lambda: has(field, pyatspi.STATE_COLLAPSED))

        # The prompt of Data Take: its text box has the label's name.
        button = find(app, pyatspi.ROLE_PUSH_BUTTON, "Data Take...")
        if button is None:
            fail("no Data Take... button")
        action = button.queryAction()
        action.doAction(next(i for i in range(action.nActions)
                             if action.getName(i) in ("press", "Press")))
        dialog = wait_for("prompt Data Take", lambda: find(app, pyatspi.ROLE_DIALOG, "Data Take"))
        box = wait_for("named text box", lambda: text_box(dialog))
        if box.name != "Field(1)":
            fail("the prompt's text box is named %r" % box.name)
        print("atspi-fields: %s: fields, dropped list and prompt read as they should" % name)
    finally:
        started.kill()
        started.wait()


main()
