"""The shared part of the journeys: the real `kestrix` driven as a user drives it.

A journey starts the program from the build tree on an X server of its own (the
project's xvfb-run-free) with a private session bus and private settings folders, and
then acts only through real input (xdotool: clicks, drags, keys) and judges only by
what a user sees or gets: screenshots, the texts the windows show, files written.
Widgets are found and their texts read through the accessibility bus (AT-SPI), as a
screen reader finds and reads them; nothing is asked of the program any other way.

    import journey
    def run(program, work):
        with journey.Kestrix(program, work, [picture]) as k:
            ...
    journey.main(run)          # argv: <kestrix> <work dir>

Every wait polls for what it waits for, within a bound of tens of seconds, so a
loaded machine makes a journey slower, never wrong.
"""

import math
import os
import shutil
import stat
import subprocess
import sys
import time
import traceback

import dbus

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WAIT = float(os.environ.get("KX_JOURNEY_WAIT", "30"))
# A start waits longer: the accessibility registry is started on the first question
# asked of it, and on a loaded machine it once answered only after 50 s, while the
# sanitizer-built program came up beside it.
START_WAIT = float(os.environ.get("KX_JOURNEY_START_WAIT", "150"))

# AT-SPI state bits (the first word of GetState).
STATE_CHECKED = 4
STATE_ENABLED = 8
STATE_EXPANDED = 10  # a combo box whose list is open
STATE_SHOWING = 25


class JourneyFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise JourneyFailed(message)


def wait_for(what, probe, timeout=WAIT, every=0.1):
    """Polls `probe` until it answers something true, and answers that; fails after
    `timeout` seconds naming `what`."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except dbus.DBusException as e:  # a widget went while it was read
            last_error = e
        if time.monotonic() > end:
            raise JourneyFailed(f"waited {timeout:.0f} s for {what}" + (f" ({last_error})" if last_error else ""))
        time.sleep(every)


# ---- Input: only what a person's mouse and keyboard do.

def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(x, y, button=1):
    xdotool("mousemove", int(x), int(y))
    xdotool("click", button)


def double_click(x, y):
    xdotool("mousemove", int(x), int(y))
    xdotool("click", "--repeat", 2, "--delay", 80, 1)


def drag(points, button=1):
    """Press at the first point, move through the others (each a few steps apart, as a
    hand moves), release at the last."""
    x0, y0 = points[0]
    xdotool("mousemove", int(x0), int(y0))
    xdotool("mousedown", button)
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        steps = max(2, int(math.hypot(xb - xa, yb - ya) // 12))
        for i in range(1, steps + 1):
            xdotool("mousemove", int(round(xa + (xb - xa) * i / steps)), int(round(ya + (yb - ya) * i / steps)))
    xdotool("mouseup", button)


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)


def type_text(text):
    xdotool("type", "--delay", "20", text)


def list_offering(within, entry, depth=9):
    """The combo box under `within` that offers an entry named `entry`, shown or not."""
    return wait_for(f"the list offering {entry}", lambda: next(
        (c for c in within.find_all("combo box", depth=depth) if c.find("list item", entry, shown=False, depth=3)),
        None))


def choose_list_entry(box_of, matches, what):
    """Opens a combo box and clicks the entry whose name `matches` answers true for.
    `box_of` answers the box, found again for each try: a box laid out anew is another
    accessible object, and the old one keeps its old name. A click that lands while the
    list still opens or scrolls misses or takes another entry; the next try opens the
    list again, or clicks into the list a miss left open. Only the box's expanded state
    says the list is open: its entries stay "showing" after it closed."""
    if matches(box_of().name):
        return
    for attempt in range(3):
        box = box_of()
        try:
            wait_for(f"the list for {what} enabled", box.enabled)
            if STATE_EXPANDED not in box.states():
                click(*box.centre())
            item = wait_for(f"{what} in the open list", lambda: STATE_EXPANDED in box.states() and next(
                (i for i in box.find_all("list item", depth=3) if matches(i.name) and i.shown()), None))
            click(*item.centre())
            wait_for(f"{what} chosen", lambda: matches(box_of().name), timeout=WAIT / 3)
            return
        except (JourneyFailed, dbus.DBusException):
            if attempt == 2:
                raise


def close_window(window_id):
    """What a window manager's close button does (there is none on the journeys' X
    server): sends the window WM_DELETE_WINDOW."""
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
    display = x11.XOpenDisplay(None)
    check(display, "no X display to send the close to")
    try:
        event = ClientMessage(type=33, window=int(window_id), format=32,  # 33: ClientMessage
                              message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(window_id), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


# ---- Screenshots.

def capture(path, region=None):
    """The screen as a person sees it (or the part WxH+X+Y) into `path`."""
    subprocess.run(["import", "-window", "root", *(["-crop", region] if region else []), path], check=True)
    return path


def colour_box(path, colour):
    """The bounding box (x, y, w, h) of the pixels of exactly `colour` ("rgb(r,g,b)")
    in a screenshot, or None."""
    out = subprocess.run(["convert", path, "-fuzz", "0", "-fill", "black", "+opaque", colour,
                          "-bordercolor", "black", "-border", "1", "-format", "%@", "info:"],
                         check=True, capture_output=True, text=True).stdout.strip()
    size, _, offset = out.partition("+")
    w, h = (int(v) for v in size.split("x"))
    x, y = (int(v) for v in offset.split("+"))
    if w <= 0 or h <= 0:
        return None
    return (x - 1, y - 1, w, h)


class Pixels:
    """The pixels of a screenshot, to look at places of it."""

    def __init__(self, path, origin=(0, 0)):
        """`origin`: where the screenshot's corner is on the screen (for a part of it);
        points are asked for in screen coordinates."""
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        magic, w, h, _, self.data = data.split(maxsplit=4)
        check(magic == b"P6", f"{path}: not a picture")
        self.width, self.height = int(w), int(h)
        self.origin = origin

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def marked(self, x, y, background, radius=2, tolerance=48):
        """Something other than `background` (r, g, b) within `radius` of (x, y)."""
        x, y = int(round(x)) - self.origin[0], int(round(y)) - self.origin[1]
        for yy in range(y - radius, y + radius + 1):
            for xx in range(x - radius, x + radius + 1):
                if 0 <= xx < self.width and 0 <= yy < self.height:
                    if max(abs(a - b) for a, b in zip(self.at(xx, yy), background)) > tolerance:
                        return True
        return False

    def share_marked(self, points, background):
        points = list(points)
        return sum(self.marked(x, y, background) for x, y in points) / len(points)


def segment_points(a, b, every=4):
    n = max(2, int(math.dist(a, b) // every))
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


def circle_points(centre, radius, count=48):
    return [(centre[0] + radius * math.cos(2 * math.pi * i / count), centre[1] + radius * math.sin(2 * math.pi * i / count))
            for i in range(count)]


# ---- The accessibility bus.

class Node:
    """One accessible object: a window, a button, a menu entry, a table cell."""

    def __init__(self, bus, ref):
        self.bus = bus
        self.ref = (str(ref[0]), str(ref[1]))
        self.obj = bus.get_object(*self.ref, introspect=False)

    def _get(self, prop):
        return self.obj.Get("org.a11y.atspi.Accessible", prop, dbus_interface="org.freedesktop.DBus.Properties")

    @property
    def name(self):
        return str(self._get("Name"))

    @property
    def role(self):
        return str(self.obj.GetRoleName(dbus_interface="org.a11y.atspi.Accessible"))

    def children(self):
        return [Node(self.bus, r) for r in self.obj.GetChildren(dbus_interface="org.a11y.atspi.Accessible")]

    def states(self):
        words = self.obj.GetState(dbus_interface="org.a11y.atspi.Accessible")
        return {bit + 32 * i for i, word in enumerate(words) for bit in range(32) if int(word) >> bit & 1}

    def extents(self):
        """(x, y, w, h) on the screen."""
        return tuple(int(v) for v in self.obj.GetExtents(dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component"))

    def centre(self):
        x, y, w, h = self.extents()
        return (x + w // 2, y + h // 2)

    def shown(self):
        x, y, w, h = self.extents()
        return w > 0 and h > 0 and STATE_SHOWING in self.states()

    def checked(self):
        return STATE_CHECKED in self.states()

    def enabled(self):
        return STATE_ENABLED in self.states()

    def text(self):
        """The text of an edit field."""
        n = int(self.obj.Get("org.a11y.atspi.Text", "CharacterCount", dbus_interface="org.freedesktop.DBus.Properties"))
        return str(self.obj.GetText(0, n, dbus_interface="org.a11y.atspi.Text"))

    def find_all(self, role=None, name=None, shown=True, depth=12):
        found, level = [], [self]
        for _ in range(depth):
            following = []
            for node in level:
                for child in node.children():
                    if (role is None or child.role == role) and (name is None or child.name == name):
                        if not shown or child.shown():
                            found.append(child)
                    following.append(child)
            level = following
            if not level:
                break
        return found

    def find(self, role=None, name=None, shown=True, depth=12):
        found = self.find_all(role, name, shown, depth)
        return found[0] if found else None

    def __repr__(self):
        return f"<{self.role} {self.name!r}>"


class Table:
    """A table as a person reads it: its column headers and the texts of its cells."""

    def __init__(self, node):
        self.node = node

    def _prop(self, name):
        return int(self.node.obj.Get("org.a11y.atspi.Table", name, dbus_interface="org.freedesktop.DBus.Properties"))

    def headers(self):
        out = []
        for c in range(self._prop("NColumns")):
            ref = self.node.obj.GetColumnHeader(c, dbus_interface="org.a11y.atspi.Table")
            if not str(ref[0]):  # no header object by column (a table widget): its header children
                return [h.name for h in self.node.children() if h.role == "column header"]
            out.append(Node(self.node.bus, ref).name)
        return out

    def rows(self):
        """Each row as {header: cell text}."""
        count = self._prop("NRows")
        if count == 0:
            return []
        headers = self.headers()
        rows = []
        for r in range(count):
            cells = {}
            for c, header in enumerate(headers):
                ref = self.node.obj.GetAccessibleAt(r, c, dbus_interface="org.a11y.atspi.Table")
                cells[header] = Node(self.node.bus, ref).name
            rows.append(cells)
        return rows


def accessibility_bus():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(str(address))


# ---- The program.

class Kestrix:
    """One run of the program under test, with its windows."""

    def __init__(self, program, work, files=()):
        self.work = work
        self.shots = os.path.join(work, "shots")
        os.makedirs(self.shots, exist_ok=True)
        env = dict(os.environ)
        env.update(XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
                   HOME=os.path.join(work, "home"), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
        for d in ("config", "runtime", "home"):
            os.makedirs(os.path.join(work, d), exist_ok=True)
        # A first start asks to be maximised, which needs a window manager, and the
        # test's server runs none: the settings start with a saved placement instead.
        settings = os.path.join(work, "config", "Halvane", "Kestrix.ini")
        if not os.path.exists(settings):
            subprocess.run([os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "x11-seed-settings"), settings],
                           check=True)
        os.chmod(os.path.join(work, "runtime"), 0o700)
        self.log = open(os.path.join(work, "kestrix.log"), "w")
        self.proc = subprocess.Popen([program, *files], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = wait_for("the accessibility bus", self._bus, START_WAIT)
        self.app = wait_for("the program on the accessibility bus", self._application, START_WAIT)
        self.window = wait_for("the main window", lambda: self.app.find("frame", "Kestrix", depth=1), START_WAIT)
        self._shot = 0
        self._toolbar = self._menu_bar = self._sheet = None

    def _bus(self):
        try:
            return accessibility_bus()
        except dbus.DBusException:
            return None

    def _application(self):
        self.check_running()
        root = Node(self.bus, ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"))
        daemon = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        for app in root.children():
            if int(daemon.GetConnectionUnixProcessID(app.ref[0], dbus_interface="org.freedesktop.DBus")) == self.proc.pid:
                return app
        return None

    def check_running(self):
        check(self.proc.poll() is None, f"kestrix ended with {self.proc.returncode}; its output: {self.work}/kestrix.log")

    def screenshot(self, label, region=None):
        self._shot += 1
        return capture(os.path.join(self.shots, f"{self._shot:02d}_{label}.png"), region)

    # Finding what a person sees.

    def toolbar(self):
        if self._toolbar is None:
            self._toolbar = wait_for("the toolbar", lambda: self.window.find("tool bar", depth=1))
        return self._toolbar

    def button(self, name):
        """A toolbar button by the name its tooltip shows."""
        roles = ("push button", "check box", "toggle button", "button menu")

        def shown_button():
            for child in self.toolbar().children():
                if child.name == name and child.role in roles and child.shown():
                    return child
            return None
        return wait_for(f"the toolbar button \"{name}\"", shown_button)

    def open_camera(self, camera):
        """Double-clicks `camera` in the camera pane, as a user opens it; returns the pane."""
        pane = wait_for("the camera pane", lambda: self.window.find("frame", "Camera", depth=1))
        double_click(*wait_for(f"the camera {camera} in the pane",
                               lambda: pane.find("push button", camera, depth=8)).centre())
        return pane

    def dialog(self, title):
        return wait_for(f"the window \"{title}\"", lambda: self.app.find(name=title, depth=1))

    def menu_entry(self, name, within):
        """An entry of the menu that `within` (a menu bar entry, a drop-down button or a
        menu entry with a submenu) shows now."""
        def shown_entry():
            for popup in within.children():
                if popup.role == "popup menu":
                    for entry in popup.children():
                        if entry.name == name and entry.shown():
                            return entry
            return None
        return wait_for(f"the menu entry \"{name}\"", shown_entry)

    def choose_menu(self, *path):
        """Clicks through the menu bar: choose_menu("View", "Measurement Sheet")."""
        if self._menu_bar is None:
            self._menu_bar = wait_for("the menu bar", lambda: self.window.find("menu bar", depth=1))
        entry = wait_for(f"the menu \"{path[0]}\"", lambda: next(
            (e for e in self._menu_bar.children() if e.name == path[0] and e.shown()), None))
        click(*entry.centre())
        for name in path[1:]:
            entry = self.menu_entry(name, entry)
            wait_for(f"\"{name}\" enabled", entry.enabled)
            click(*entry.centre())
        return entry

    def choose_drop_down(self, button_name, entry_name, by_arrow=True):
        """An entry of a toolbar drop-down button, its menu opened by the button's arrow
        or by its face."""
        button = self.button(button_name)
        x, y, w, h = button.extents()
        click(x + w - 5 if by_arrow else x + w // 3, y + h // 2)
        entry = self.menu_entry(entry_name, button)
        wait_for(f"\"{entry_name}\" enabled", entry.enabled)
        click(*entry.centre())
        wait_for(f"the menu of \"{button_name}\" closed", lambda: not entry.shown())

    def table(self, pane_title):
        pane = wait_for(f"the pane \"{pane_title}\"", lambda: self.window.find("frame", pane_title, depth=1))
        return Table(wait_for(f"the table of \"{pane_title}\"", lambda: pane.find("table")))

    def sheet(self):
        """The measurement sheet's table (its pane shown from the View menu)."""
        if self._sheet is None:
            self._sheet = self.table("Measurement Sheet")
        return self._sheet

    def sheet_rows(self, count, timeout=WAIT):
        """The measurement sheet's rows once it shows `count` of them."""
        found = []

        def probe():
            found[:] = self.sheet().rows()
            return len(found) == count
        wait_for(f"{count} rows in the measurement sheet", probe, timeout)
        return list(found)

    def quit_without_saving(self):
        """Ctrl+Q, then No to each question; the program must end with 0."""
        xdotool("windowfocus", "--sync", self.main_window_id())
        key("ctrl+q")
        end = time.monotonic() + WAIT
        while self.proc.poll() is None and time.monotonic() < end:
            try:
                for top in self.app.children():
                    if top.name == "Kestrix" and top.role == "frame":
                        continue
                    no = top.find("push button", "No")
                    if no is not None:
                        click(*no.centre())
            except dbus.DBusException:
                pass  # the program is going
            time.sleep(0.3)
        check(self.proc.poll() is not None, "kestrix did not end within the wait after Ctrl+Q")
        check(self.proc.returncode == 0, f"kestrix ended with {self.proc.returncode}")

    def main_window_id(self):
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "^Kestrix$"],
                             capture_output=True, text=True).stdout.split()
        check(out, "no main window on the X server")
        return out[0]

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            try:
                self.screenshot("failure")
            except Exception:
                pass
        self.stop()
        return False

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Picture:
    """Where a picture shows on the screen: found by its fill colour, which nothing
    else on the screen has, and checked against its size at 100 %."""

    def __init__(self, k, fill, size, label="picture"):
        w, h = size
        box = wait_for(f"the picture ({fill}) on the screen",
                       lambda: (lambda b: b if b and (b[2], b[3]) == (w, h) else None)(colour_box(k.screenshot(label), fill)))
        self.x, self.y = box[0], box[1]
        self.size = size

    def screen(self, px, py):
        """The screen point of picture pixel (px, py) at 100 %."""
        return (self.x + px, self.y + py)

    def pixels(self, k, label, margin=8):
        """The picture as it shows now (with `margin` around it), to look at."""
        return Pixels(k.screenshot(label, self.region(margin)), (self.x - margin, self.y - margin))

    def region(self, margin=0):
        w, h = self.size
        return f"{w + 2 * margin}x{h + 2 * margin}+{self.x - margin}+{self.y - margin}"


def save_in_dialog(k, path):
    """Types `path` into the open Save As dialog and waits until the file is written
    and the dialog gone."""
    dialog = k.dialog("Save As")
    click(*wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
    key("ctrl+a")
    type_text(path)
    key("Return")
    wait_for(f"{path} written", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
    wait_for("the Save As dialog closed", lambda: k.app.find(name="Save As", depth=1) is None)


def save_as(k, path):
    """File > Save As... of the current picture to `path`."""
    k.choose_menu("File", "Save As...")
    save_in_dialog(k, path)


def desktop_opener(work):
    """The desktop's opener, which hands a file to the program that opens its type: a
    stand-in first on PATH that keeps a copy, as that program would open it. Answers
    the folder the copies go to."""
    opened = os.path.join(work, "opened")
    tools = os.path.join(work, "tools")
    os.makedirs(opened)
    os.makedirs(tools)
    opener = os.path.join(tools, "xdg-open")
    with open(opener, "w") as f:
        f.write(f'#!/bin/sh\nf="${{1#file://}}"\ncp "$f" "{opened}/"\n')
    os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR)
    os.environ["PATH"] = tools + os.pathsep + os.environ.get("PATH", "")
    return opened


def make_picture(path, size, fill, marks=()):
    """A picture of `size` filled with `fill`, with a few dark marks so it reads as a
    picture, written as PNG."""
    w, h = size
    draw = []
    for (x0, y0, x1, y1) in marks:
        draw += ["-draw", f"rectangle {x0},{y0} {x1},{y1}"]
    subprocess.run(["convert", "-size", f"{w}x{h}", f"xc:{fill}", "-fill", "rgb(40,40,40)", *draw, path], check=True)
    return path


def main(journey):
    """Runs `journey(program, work, *rest)` under an X server and a session bus of its
    own; `rest`: the command line's words after the work folder."""
    args = sys.argv[1:]
    if not args or args[0] != "--inner":
        program, work, *rest = args
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        free = os.path.join(ROOT, "scripts", "xvfb-run-free")
        os.execv(free, [free, "dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0]), "--inner", program,
                        work, *rest])
    program, work, *rest = args[1:]
    started = time.monotonic()
    try:
        journey(program, work, *rest)
    except Exception:
        traceback.print_exc()
        print(f"journey failed after {time.monotonic() - started:.1f} s; screenshots in {work}/shots")
        sys.exit(1)
    print(f"journey passed in {time.monotonic() - started:.1f} s")
