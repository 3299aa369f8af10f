#!/usr/bin/env python3
"""A user records from a simulated camera and plays the recordings back: an AVI stopped
with the Record button, an MP4 and a SER limited by frames; with the live window
closed, each is opened with File > Open Video... (its name typed in the file dialog)
and plays in a window of its own, named after the file: the status bar counts the
frames the file holds (as ffprobe counts them) and shows the camera's size, and the
window shows the recorded chart, not a blank picture. Each playback window is closed
before the next file is opened, as the program plays one source at a time.

    recording_playback_journey.py <kestrix> <work dir>
"""

import os
import re

import dbus

import journey as j
import live_recording_journey as recording

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SIZE = (1920, 1080)
FRAMES = 8                # the recordings limited by frames


def tab_named(k, name):
    return next((t for t in k.window.find_all("page tab", depth=8) if t.name == name), None)


def gone(node):
    try:
        return not node.shown()
    except dbus.DBusException:  # its window went
        return True


def close_tab(k, tab):
    name, (x, y, w, h) = tab.name, tab.extents()
    j.click(x + w - 20, y + h // 2)  # the close button at the tab's right end
    j.wait_for(f"the window {name} closed", lambda: gone(tab))


def frames_counted(k):
    """The frame count the status bar's rate pane shows, or None."""
    for label in recording.status_labels(k):
        m = re.fullmatch(r"Frame Rate: [\d.]+; Frame: (\d+)", label)
        if m:
            return int(m.group(1))
    return None


def shows_chart(k, area, label):
    """The playback window's picture area shows the chart: dark ground, white marks
    and levels between, where a blank picture is one grey."""
    x, y, w, h = area.extents()
    pixels = j.Pixels(k.screenshot(label, f"{w}x{h}+{x}+{y}"))
    greys = [sum(pixels.at(px, py)) // 3 for py in range(4, pixels.height - 4, 8) for px in range(4, pixels.width - 4, 8)]
    dark = sum(g < 90 for g in greys) / len(greys)
    bright = sum(g > 220 for g in greys) / len(greys)
    levels = len({g // 16 for g in greys})
    return dark > 0.1 and bright > 0.01 and levels >= 8, (dark, bright, levels)


def play(k, path, frames):
    k.choose_menu("File", "Open Video...")
    dialog = k.dialog("Open")
    j.click(*j.wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
    j.key("ctrl+a")
    j.type_text(path)
    j.key("Return")
    name = f"Video [{os.path.basename(path)}]"
    tab = j.wait_for(f"the playback window {name}", lambda: tab_named(k, name))
    j.wait_for(f"{frames} frames counted in the status bar", lambda: frames_counted(k) == frames,
               timeout=j.WAIT + frames)
    j.wait_for(f"{SIZE[0]} x {SIZE[1]} in the status bar",
               lambda: f"{SIZE[0]} x {SIZE[1]}" in recording.status_labels(k))
    area = j.wait_for("the playback window's picture", lambda: next(
        (n for n in k.window.find_all("layered pane", depth=6) if n.shown()), None))
    shown, figures = shows_chart(k, area, "played_" + os.path.splitext(path)[1][1:])
    j.check(shown, f"{path} plays as a blank picture: dark share, bright share, levels {figures}")
    j.check(frames_counted(k) == frames, f"{path}: the status bar counts {frames_counted(k)} frames, the file holds {frames}")
    close_tab(k, tab)


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        j.wait_for("the live size in the status bar",
                   lambda: f"{SIZE[0]} x {SIZE[1]}" in recording.status_labels(k))
        avi = recording.record(k, pane, "AVI", 0)
        mp4 = recording.record(k, pane, "MP4", FRAMES)
        ser = recording.record(k, pane, "SER", FRAMES)
        _, avi_frames = recording.probe_video(avi)
        j.check(avi_frames > 0, f"{avi} holds no frame")
        j.check(recording.read_ser(ser) == (SIZE, FRAMES), f"{ser} is not {FRAMES} frames of {SIZE}")

        close_tab(k, j.wait_for("the live window's tab", lambda: tab_named(k, f"Video [{CAMERA}]")))
        # With no window left the bar is the idle one again, its one pane the window's
        # title: the live size and rate go with the live window.
        j.wait_for("the idle status bar", lambda: recording.status_labels(k) == [k.window.name])
        for path, frames in ((avi, avi_frames), (mp4, FRAMES), (ser, FRAMES)):
            play(k, path, frames)
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
