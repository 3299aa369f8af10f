#!/usr/bin/env python3
"""A user records from a simulated camera with the camera pane's Record button: the
button says Stop while the recording runs and a press on it ends it; recordings
limited to a number of frames end on their own; after each the status bar names the
file, which ffprobe (AVI, MP4) or the SER header read back at the camera's size with
the frames recorded. Ten recordings in a row leave the program's resident memory
within 10 % of where it was after the first, and leave the files before them as they
were.

    live_recording_journey.py <kestrix> <work dir>
"""

import os
import struct
import subprocess
import time

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
SIZE = (1920, 1080)
FRAMES = 8                # a recording limited by frames


def status_labels(k):
    status = j.wait_for("the status bar", lambda: k.window.find("status bar", depth=1))
    return [c.name for c in status.find_all("label", depth=3)]


def record_dialog(k):
    """The recording's settings window: the top-level window with the file type list."""
    def probe():
        for top in k.app.children():
            if top.name == "Kestrix" and top.role == "frame":
                continue
            box = next((c for c in top.find_all("combo box", depth=6) if "(*." in c.name), None)
            if box is not None:
                return top, box
        return None
    return j.wait_for("the recording's settings", probe)


def set_frame_limit(dialog, types, frames):
    """Ticks Frame Limit when `frames`, else clears it, and types the count in the
    field beside it (below the type list)."""
    box = j.wait_for("the Frame Limit box", lambda: dialog.find("check box", "Frame Limit:", depth=6))
    if box.checked() != bool(frames):
        j.click(*box.centre())
        j.wait_for("Frame Limit switched", lambda: box.checked() == bool(frames))
    if frames:
        tx, _, tw, _ = types.extents()
        j.click(tx + tw // 3, box.centre()[1])
        j.key("ctrl+a")
        j.type_text(str(frames))


def set_check(dialog, name, on):
    box = j.wait_for(f"the box {name}", lambda: dialog.find("check box", name, depth=6))
    if box.checked() != on:
        j.click(*box.centre())
        j.wait_for(f"{name} switched", lambda: box.checked() == on)


def record(k, pane, kind, frames, rename=None):
    """One recording of `kind` ("AVI", "MP4", "SER"), `frames` long or stopped by hand,
    renamed to `rename` when it ends; answers the file the status bar names."""
    before = set(l for l in status_labels(k) if l.startswith("Record: "))
    j.click(*j.wait_for("Record", lambda: pane.find("push button", "Record", depth=9)).centre())
    j.choose_list_entry(lambda: record_dialog(k)[1], lambda shown: shown.startswith(kind), kind)
    dialog, box = record_dialog(k)
    set_frame_limit(dialog, box, frames)
    set_check(dialog, "Show the rename dialog", rename is not None)
    j.click(*j.wait_for("the dialog's Record", lambda: dialog.find("push button", "Record", depth=6)).centre())
    if not frames:
        stop = j.wait_for("the Record button saying Stop", lambda: pane.find("push button", "Stop", depth=9))
        k.screenshot(f"recording_{kind}")
        j.click(*stop.centre())
    if rename is not None:
        # The field is found by its caption, as a screen reader names it.
        field = j.wait_for("the rename dialog's File name field",
                           lambda: k.dialog("Rename").find("text", "File name:", depth=6))
        k.screenshot(f"rename_{kind}")
        j.click(*field.centre())
        j.key("ctrl+a")
        j.type_text(rename)
        j.key("Return")
    j.wait_for("the Record button again", lambda: pane.find("push button", "Record", depth=9))
    notice = j.wait_for("the recording's file in the status bar", lambda: next(
        (l for l in status_labels(k) if l.startswith("Record: ") and l not in before), None))
    path = notice.split(": ", 1)[1]
    j.wait_for(f"{path} written", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
    return path


def probe_video(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                          "stream=width,height,nb_read_frames", "-of", "csv=p=0", path],
                         capture_output=True, text=True)
    j.check(out.returncode == 0, f"ffprobe cannot read {path}: {out.stderr}")
    w, h, n = (int(v) for v in out.stdout.strip().split(","))
    return (w, h), n


def read_ser(path):
    with open(path, "rb") as f:
        head = f.read(178)
    j.check(len(head) == 178 and head[:14] == b"LUCAM-RECORDER", f"{path} has no SER header")
    colour, _, width, height, depth, count = struct.unpack_from("<6i", head, 18)
    planes = 3 if colour in (100, 101) else 1
    data = os.path.getsize(path) - 178
    sample = 1 if depth <= 8 else 2
    j.check(data >= count * width * height * planes * sample,
            f"{path}: {data} bytes of frames for {count} of {width} x {height}")
    return (width, height), count


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))


def kept_kb(pid):
    """The resident memory the program keeps while it streams: the least of three seconds'
    readings, as the live frames in flight (6 MB each at 1080p) come and go and may queue
    for a while on a loaded machine."""
    readings = []
    for _ in range(60):
        readings.append(resident_kb(pid))
        time.sleep(0.05)
    return min(readings)


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = "SIM-" + CAMERA
    # AddressSanitizer holds freed blocks back, up to 256 MB, to catch their later use:
    # resident memory would grow by that much whatever the program gives back.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=1"
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        j.wait_for("the live size in the status bar", lambda: f"{SIZE[0]} x {SIZE[1]}" in status_labels(k))

        avi = record(k, pane, "AVI", 0)
        # A file is finished when its recording ends: the recordings after it leave it as it was.
        written = {avi: os.stat(avi).st_mtime_ns}
        size, n = probe_video(avi)
        j.check(size == SIZE and n > 0, f"{avi}: {n} frames of {size}")
        mp4 = record(k, pane, "MP4", FRAMES)
        written[mp4] = os.stat(mp4).st_mtime_ns
        size, n = probe_video(mp4)
        j.check(size == SIZE and n == FRAMES, f"{mp4}: {n} frames of {size}, not {FRAMES} of {SIZE}")
        # Ended at its limit, the recording offers its rename too.
        ser = record(k, pane, "SER", FRAMES, rename="night sky")
        j.check(os.path.basename(ser) == "night sky.ser", f"the renamed recording is {ser}")
        size, n = read_ser(ser)
        j.check(size == SIZE and n == FRAMES, f"{ser}: {n} frames of {size}, not {FRAMES} of {SIZE}")
        k.screenshot("recorded")

        # Ten in a row: the memory each takes is given back (measured from the end of
        # the first, when the encoder's buffers have been made once).
        first = record(k, pane, "MP4", FRAMES)
        written[first] = os.stat(first).st_mtime_ns
        start = kept_kb(k.proc.pid)
        for _ in range(9):
            record(k, pane, "MP4", FRAMES)
        end = kept_kb(k.proc.pid)
        print(f"resident memory {start} kB after the first of ten recordings, {end} kB after the tenth")
        j.check(end <= start * 1.10, f"resident memory went from {start} kB to {end} kB over ten recordings")
        for path, stamp in written.items():
            j.check(os.stat(path).st_mtime_ns == stamp, f"{path} was modified by the recordings after it")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
