#!/usr/bin/env python3
"""Every menu entry and toolbar entry of the program, with a picture open and a line
drawn on it, either is disabled or does something a user can see or get: a window
opens (and closes again with Escape or its Cancel/Close button), the screen changes,
the entry's own check mark changes, or the picture's file is written again. The walk reads the menus as they show (every menu of
the menu bar, every submenu, every toolbar button, those in the toolbar's overflow
"››", every entry of the toolbar's drop-downs) rather than a list written here, so an
entry added without a handler is found. A few entries are walked in a way of their
own (`SPECIAL`): Full Screen is left again with Escape, Exit ends the walk and the
program.

The walk is split by what it covers, one CTest entry each, so the parts run side by
side:

    menus_journey.py <kestrix> <work dir> <part>    part: one of PARTS
"""

import os
import subprocess
import time

import dbus

import journey as j

FILL = "rgb(150,190,120)"
SIZE = (420, 300)

# The top menus each part walks, each with the range of its entries it takes (the
# Measurements menu in two halves); "buttons" and "drop_downs": the toolbar's.
EVERY = slice(None)
PARTS = {
    "file_view": [(m, EVERY) for m in ("File", "Edit", "View", "Capture", "Setup", "About")],
    "image_layer": [("Image", EVERY), ("Layer", EVERY)],
    "process": [("Process", EVERY)],
    "measurements": [("Measurements", slice(0, 9))],
    "measurements_more": [("Measurements", slice(9, None))],
    "buttons": [],
    "drop_downs": [],
}

# A change of fewer pixels than this is a text cursor blinking, not an answer.
CHANGED_PIXELS = 40
# How long an entry may take to show what it did.
ANSWER = 12


def differing(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    return int(float(out.stderr.split()[0]))


class Walk:
    def __init__(self, k, picture):
        self.k = k
        self.picture = picture  # the picture's file: a save that shows nothing still writes it
        self.bar = j.wait_for("the menu bar", lambda: k.window.find("menu bar", depth=1))
        self.found = []  # (path, what it did)
        self.faults = []

    # ---- Where the mouse rests between entries: the menu bar's empty end, where hovering
    # shows nothing.
    def park(self):
        x, y, w, h = self.bar.extents()
        j.xdotool("mousemove", x + w - 4, y + h // 2)

    def windows(self):
        return {w.ref for w in self.k.app.children() if w.shown()}

    def settled(self, label):
        """A screenshot once the screen has stopped changing."""
        self.park()
        last = self.k.screenshot(label)
        for _ in range(20):
            time.sleep(0.15)
            now = self.k.screenshot(label)
            if differing(last, now) < CHANGED_PIXELS:
                return now
            last = now
        return last

    def menus_closed(self):
        def probe():
            for top in self.bar.children():
                for popup in top.children():
                    if popup.role == "popup menu" and popup.shown():
                        return False
            return True
        for _ in range(4):
            if probe():
                return
            j.key("Escape")
            time.sleep(0.2)
        j.wait_for("the menus to close", probe, timeout=10)

    # ---- The menus.
    def top(self, name):
        return j.wait_for(f"the menu \"{name}\"", lambda: next(
            (e for e in self.bar.children() if e.name == name and e.shown()), None))

    @staticmethod
    def popup_of(node):
        return next((c for c in node.children() if c.role == "popup menu"), None)

    def open(self, path):
        """Opens the menus down to the entry `path` names (not clicking it); answers it."""
        entry = self.top(path[0])
        for name in path[1:]:
            parent = entry
            if not (self.popup_of(parent) and self.popup_of(parent).shown()):
                j.click(*parent.centre())
            entry = j.wait_for(f"the entry {' > '.join(path)}", lambda: next(
                (e for e in (self.popup_of(parent) or parent).children() if e.name == name and e.shown()), None))
        return entry

    def entries(self, path):
        """The entries of the menu at `path`: (name, enabled, checked, has submenu)."""
        node = self.open(path)
        if not (self.popup_of(node) and self.popup_of(node).shown()):
            j.click(*node.centre())
        popup = j.wait_for(f"the menu {' > '.join(path)} open", lambda: (lambda p: p if p and p.shown() else None)(
            self.popup_of(node)), timeout=5) if self.popup_of(node) is not None else None
        out = []
        if popup is not None:
            j.wait_for(f"the entries of {' > '.join(path)}", lambda: any(e.shown() for e in popup.children()))
            for e in popup.children():
                if e.role != "menu item" or not e.shown():
                    continue
                out.append((e.name, e.enabled(), e.checked(), self.popup_of(e) is not None))
        self.menus_closed()
        return out

    def walk_menu(self, path, part=EVERY):
        if len(path) == 1 and self.popup_of(self.top(path[0])) is None:  # an entry of the bar itself
            self.try_entry(path, self.menu_click(path))
            return
        for name, enabled, _, submenu in self.entries(path)[part]:
            here = path + (name,)
            if not enabled:
                self.found.append((here, "disabled"))
            elif submenu:
                self.walk_menu(here)
            elif here in SPECIAL:
                SPECIAL[here](self, here)
            else:
                self.try_entry(here, self.menu_click(here), lambda: self.menu_checked(here))

    def menu_click(self, path):
        def run():
            entry = self.open(path) if len(path) > 1 else self.top(path[0])
            if len(path) == 1:  # an entry of the bar itself
                j.click(*entry.centre())
                return True
            if not entry.enabled():
                self.menus_closed()
                return False
            j.click(*entry.centre())
            return True
        return run

    def menu_checked(self, path):
        entry = self.open(path)
        checked = entry.checked()
        self.menus_closed()
        return checked

    # ---- One entry: run it and see what it did.
    def try_entry(self, path, run, checked=None):
        before_windows = self.windows()
        before = self.settled("before")
        written = os.stat(self.picture).st_mtime_ns
        was_checked = checked() if checked else None
        if not run():
            self.found.append((path, "disabled"))
            return
        self.park()
        what = []

        def answered():
            new = self.windows() - before_windows
            if new:
                what.append("window " + ", ".join(repr(w.name) for w in self.k.app.children() if w.ref in new))
                return True
            if differing(before, self.k.screenshot("after")) >= CHANGED_PIXELS:
                what.append("screen")
                return True
            if os.stat(self.picture).st_mtime_ns != written:
                what.append("picture file written")
                return True
            return False
        # A tool whose button already shows answers by its check mark only: that is
        # looked at after a short wait, then the screen is watched for longer.
        def within(seconds):
            try:
                return j.wait_for(f"{' > '.join(path)} to answer", answered, timeout=seconds, every=0.3)
            except j.JourneyFailed:
                return False
        if not within(2.5):
            if checked and checked() != was_checked:
                what.append("check mark")
            elif not within(ANSWER):
                self.faults.append(f"{' > '.join(path)}: enabled, and nothing showed that it did anything")
                self.found.append((path, "nothing"))
                return
        self.found.append((path, what[0]))
        self.close_new_windows(before_windows, path)

    def new_windows(self, before):
        """The shown windows not in `before`; one that closes while it is read is gone."""
        found = []
        for w in self.k.app.children():
            try:
                if w.ref not in before and w.shown():
                    found.append(w)
            except dbus.DBusException:
                pass
        return found

    def close_new_windows(self, before, path):
        """Closes what the entry opened: Escape, then a Cancel or Close button."""
        for _ in range(3):
            new = self.new_windows(before)
            if not new:
                return
            for w in new:
                try:
                    j.key("Escape")
                    if j.wait_for("the window to close", lambda: w.ref not in self.windows(), timeout=3):
                        continue
                except j.JourneyFailed:
                    pass
                try:
                    for name in ("Cancel", "Close", "No"):
                        button = w.find("push button", name)
                        if button is not None:
                            j.click(*button.centre())
                            break
                    else:  # a tool window: closed as its title bar's close button does
                        ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                              str(self.k.proc.pid), "--name", f"^{w.name}$"],
                                             capture_output=True, text=True).stdout.split()
                        for window_id in ids:
                            j.close_window(window_id)
                except dbus.DBusException:  # it closed on the Escape after the wait gave up
                    continue
                time.sleep(0.5)
        new = [w.name for w in self.new_windows(before)]
        j.check(not new, f"{' > '.join(path)} opened {new}, which neither Escape, Cancel, Close nor the window's close closes")

    # ---- The toolbar.
    def walk_toolbar(self, drop_downs):
        """The buttons, or the drop-downs' entries."""
        bar = self.k.toolbar()
        for child in bar.children():
            name, role = child.name, child.role
            if not name or role not in ("push button", "check box", "button menu"):
                continue
            if (role == "button menu") != drop_downs:
                continue
            if role == "button menu":
                self.walk_drop_down(name)
                continue
            if not child.enabled():
                self.found.append((("toolbar", name), "disabled"))
                continue
            self.try_entry(("toolbar", name), self.button_click(name), lambda n=name: self.button_checked(n))

    def reach(self, name, role=None):
        """The toolbar button `name`, through the overflow when it does not fit."""
        bar = self.k.toolbar()

        def shown():
            return next((c for c in bar.children() if c.name == name and c.shown() and (role is None or c.role == role)),
                        None)
        button = shown()
        if button is None:
            x, y, w, h = bar.extents()
            j.click(x + w - 6, y + h // 2)
            button = j.wait_for(f"\"{name}\" in the toolbar's overflow", shown)
        return button

    def button_click(self, name):
        def run():
            button = self.reach(name)
            if not button.enabled():
                return False
            j.click(*button.centre())
            return True
        return run

    def button_checked(self, name):
        return next((c.checked() for c in self.k.toolbar().children() if c.name == name and c.role == "check box"), False)

    def walk_drop_down(self, name):
        button = self.reach(name, "button menu")
        if not button.enabled():
            self.found.append((("toolbar", name, "▾"), "disabled"))
            return
        x, y, w, h = button.extents()
        j.click(x + w - 5, y + h // 2)
        popup = j.wait_for(f"the drop-down of \"{name}\"", lambda: next(
            (c for c in button.children() if c.role == "popup menu" and c.shown()), None), timeout=10)
        entries = [(e.name, e.enabled()) for e in popup.children() if e.role == "menu item" and e.shown()]
        j.key("Escape")
        j.wait_for(f"the drop-down of \"{name}\" closed", lambda: not popup.shown(), timeout=5)
        j.check(entries, f"the drop-down of \"{name}\" has no entries")
        for entry, enabled in entries:
            path = ("toolbar", name, entry)
            if not enabled:
                self.found.append((path, "disabled"))
                continue

            def run(entry=entry):
                b = self.reach(name, "button menu")
                bx, by, bw, bh = b.extents()
                j.click(bx + bw - 5, by + bh // 2)
                item = self.k.menu_entry(entry, b)
                if not item.enabled():
                    j.key("Escape")
                    return False
                j.click(*item.centre())
                return True

            def checked(entry=entry):
                b = self.reach(name, "button menu")
                bx, by, bw, bh = b.extents()
                j.click(bx + bw - 5, by + bh // 2)
                item = self.k.menu_entry(entry, b)
                state = item.checked()
                j.key("Escape")
                j.wait_for("the drop-down closed", lambda: not item.shown(), timeout=5)
                return state
            self.try_entry(path, run, checked)


def full_screen(walk, path):
    """Full Screen fills the screen without the menu bar; Escape brings the window back."""
    before = walk.settled("before")
    walk.menu_click(path)()
    j.wait_for("the full screen", lambda: walk.k.window.find("menu bar", depth=1) is None or
               differing(before, walk.k.screenshot("full")) >= CHANGED_PIXELS)
    j.key("Escape")
    walk.bar = j.wait_for("the menu bar back", lambda: (lambda b: b if b and b.shown() else None)(
        walk.k.window.find("menu bar", depth=1)))
    walk.found.append((path, "full screen, left with Escape"))


def exit_last(walk, path):
    walk.found.append((path, "left for the end"))
    walk.exit_path = path


SPECIAL = {("View", "Full Screen"): full_screen, ("File", "Exit"): exit_last}


def run(program, work, part):
    picture = j.make_picture(os.path.join(work, "walk.png"), SIZE, FILL, [(40, 40, 90, 80)])
    with j.Kestrix(program, work, [picture]) as k:
        p = j.Picture(k, FILL, SIZE)
        # A line, so that what works on measurements has one to work on.
        j.click(*k.button("Line").centre())
        j.click(*p.screen(150, 150))
        j.click(*p.screen(300, 200))
        k.choose_menu("View", "Measurement Sheet")
        k.sheet_rows(1)
        # The Undo/Redo pane in front: a step on the picture that changes little shows there.
        j.click(*j.wait_for("the Undo/Redo pane's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=3) if t.name == "Undo/Redo"), None)).centre())
        walk = Walk(k, picture)
        walk.exit_path = None
        for menu, entries in PARTS[part]:
            walk.walk_menu((menu,), entries)
        if part in ("buttons", "drop_downs"):
            walk.walk_toolbar(part == "drop_downs")
        with open(os.path.join(work, "walked.txt"), "w") as f:
            for path, what in walk.found:
                f.write(f"{' > '.join(path)}: {what}\n")
        j.check(not walk.faults, "entries that do nothing:\n  " + "\n  ".join(walk.faults))
        j.check(any(what not in ("disabled", "nothing") for _, what in walk.found), "no entry did anything")
        if walk.exit_path:
            walk.menu_click(walk.exit_path)()
            end = time.monotonic() + j.WAIT
            while k.proc.poll() is None and time.monotonic() < end:
                try:
                    for top in k.app.children():
                        no = top.find("push button", "No") if top.name != "Kestrix" else None
                        if no is not None:
                            j.click(*no.centre())
                except Exception:
                    pass
                time.sleep(0.3)
            j.check(k.proc.poll() == 0, "File > Exit did not end the program with 0")
        else:
            k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
