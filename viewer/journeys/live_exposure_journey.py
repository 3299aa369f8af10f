#!/usr/bin/env python3
"""A user sets the exposure and the gain of a simulated camera and sees the live
picture follow: with Auto Exposure unticked in the camera pane's exposure group, an
exposure time typed into its entry dialog darkens the chart's grey ground at a quarter
of the default and turns it white at four times; the gain slider dragged to the right
brightens it, as much as the exposure time of the same product does; a snap saved as
TIFF holds the brightness the live window showed (read back with PIL), darker at a
quarter of the exposure than at the default.

    live_exposure_journey.py <kestrix> <work dir>

The camera streams its still chart (":static", no moving bar, no noise), so a region
of the screen keeps one brightness between settings.
"""

import os
import re
import subprocess

import journey as j

CAMERA = "M15B2"          # the library's simulated model SIM-M15B2
# The chart's grey ground below its ramps, in fractions of the picture, clear of every
# feature (camsim/test_chart.h).
GROUND = (0.12, 0.72, 0.78, 0.93)


def ground_mean(path, box, fractions=GROUND):
    """The mean grey level of the fraction rectangle `fractions` of `box` (x, y, w, h;
    the whole picture when None) in the picture file `path`, read with PIL."""
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys\nfrom PIL import Image, ImageStat\n"
                          "im = Image.open(sys.argv[1]).convert('L')\n"
                          "x, y, w, h = [int(v) for v in sys.argv[2:6]] if sys.argv[2] != '-' else (0, 0, *im.size)\n"
                          "f = [float(v) for v in sys.argv[6:10]]\n"
                          "r = (x + int(f[0] * w), y + int(f[1] * h), x + int(f[2] * w), y + int(f[3] * h))\n"
                          "print(ImageStat.Stat(im.crop(r)).mean[0], im.size[0], im.size[1])",
                          path, *([str(v) for v in box] if box else ["-", "0", "0", "0"]),
                          *[str(v) for v in fractions]],
                         capture_output=True, text=True)
    j.check(out.returncode == 0, f"PIL cannot read {path}: {out.stderr}")
    mean, w, h = out.stdout.split()
    return float(mean), (int(w), int(h))


def picture_box(path):
    """Where the live picture lies in a screenshot of the live window's area: the
    bounding box of what differs from the view's background around it (its bottom
    right corner), the rulers along the top and the left left out."""
    out = subprocess.run(["/usr/bin/python3", "-c",
                          "import sys\nfrom PIL import Image, ImageChops\n"
                          "im = Image.open(sys.argv[1]).convert('L')\n"
                          "bg = Image.new('L', im.size, im.getpixel((im.size[0] - 3, im.size[1] - 3)))\n"
                          "d = ImageChops.difference(im, bg).point(lambda v: 255 if v > 24 else 0)\n"
                          "d.paste(0, (0, 0, im.size[0], 24))\nd.paste(0, (0, 0, 24, im.size[1]))\n"
                          "print(*d.getbbox())", path], capture_output=True, text=True)
    j.check(out.returncode == 0 and out.stdout.strip(), f"no picture in {path}: {out.stderr}")
    x0, y0, x1, y1 = (int(v) for v in out.stdout.split())
    return (x0, y0, x1 - x0, y1 - y0)


class Live:
    """The live window's area on the screen and the chart's ground in it."""

    def __init__(self, k):
        self.k = k
        area = j.wait_for("the live window's area", lambda: next(
            (n for n in k.window.find_all("layered pane", depth=6) if n.shown()), None))
        x, y, w, h = area.extents()
        self.region = f"{w}x{h}+{x}+{y}"
        self.box = None

    def ground(self, label):
        shot = self.k.screenshot(label, self.region)
        if self.box is None:
            self.box = picture_box(shot)
            # The whole picture at the fitted zoom: 16 by 9.
            j.check(self.box[2] > 200 and abs(self.box[2] / self.box[3] - 16 / 9) < 0.05,
                    f"the live picture shows at {self.box}")
        return ground_mean(shot, self.box)[0]

    def settled(self, label, condition=lambda mean: True):
        """The ground's brightness once two screenshots in a row agree and `condition`
        holds for it (the frames under way at a change have gone by)."""
        last = [None]

        def probe():
            mean = self.ground(label)
            same = last[0] is not None and abs(mean - last[0]) <= 1.0
            last[0] = mean
            return mean if same and condition(mean) else None
        return j.wait_for(f"the live picture settled ({label})", probe)


def value_button(pane, label_text):
    """The value button on the row of the exposure group's label `label_text`."""
    label = j.wait_for(f"the label {label_text}", lambda: pane.find("label", label_text, depth=10))
    _, ly, _, lh = label.extents()
    def probe():
        for b in pane.find_all("push button", depth=10):
            _, by, _, bh = b.extents()
            if abs((by + bh / 2) - (ly + lh / 2)) < 8 and b.name not in ("", label_text):
                return b
        return None
    return j.wait_for(f"the value button of {label_text}", probe)


def slider(pane, label_text):
    label = j.wait_for(f"the label {label_text}", lambda: pane.find("label", label_text, depth=10))
    _, ly, _, lh = label.extents()
    return j.wait_for(f"the slider of {label_text}", lambda: next(
        (s for s in pane.find_all("slider", depth=10)
         if abs((s.extents()[1] + s.extents()[3] / 2) - (ly + lh / 2)) < 8), None))


def enter_value(k, pane, label_text, title, value):
    """Clicks the value button of `label_text`, types `value` into the entry dialog
    `title` and confirms with OK; waits for the button to show it."""
    button = value_button(pane, label_text)
    j.wait_for(f"{label_text} enabled", button.enabled)
    j.click(*button.centre())
    dialog = k.dialog(title)
    field = j.wait_for("the entry field", lambda: dialog.find("text", depth=4))
    j.click(*field.centre())
    j.key("ctrl+a")
    j.type_text(value)
    j.click(*j.wait_for("OK", lambda: dialog.find("push button", "OK", depth=4)).centre())
    j.wait_for(f"the dialog {title} closed", lambda: k.app.find(name=title, depth=1) is None)
    return j.wait_for(f"{label_text} showing {value}", lambda: (
        lambda n: n if re.sub(r"[^\d.]", "", n).rstrip("0").rstrip(".") == value.rstrip("0").rstrip(".") else None)(
            value_button(pane, label_text).name))


def picture_tabs(k):
    return [t for t in k.window.find_all("page tab", depth=8) if not t.name.startswith("Video [")]


def snap_as_tiff(k, pane, path):
    before = len(picture_tabs(k))
    j.click(*j.wait_for("Snap", lambda: pane.find("push button", "Snap", depth=9)).centre())
    j.wait_for("the snapped picture's window", lambda: len(picture_tabs(k)) > before)
    j.save_as(k, path)
    info = subprocess.run(["tiffinfo", path], capture_output=True, text=True)
    j.check(info.returncode == 0 and "Image Width: 1920 Image Length: 1080" in info.stdout,
            f"tiffinfo of {path}: {info.stdout} {info.stderr}")
    mean, _ = ground_mean(path, None)
    # Back to the live window for the next setting.
    live = next(t for t in k.window.find_all("page tab", depth=8) if t.name == f"Video [{CAMERA}]")
    j.click(*live.centre())
    return mean


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = f"SIM-{CAMERA}:static"
    with j.Kestrix(program, work) as k:
        pane = k.open_camera(CAMERA)
        j.wait_for("the live window's tab", lambda: next(
            (t for t in k.window.find_all("page tab", depth=8) if t.name == f"Video [{CAMERA}]"), None))
        auto = j.wait_for("Auto Exposure", lambda: pane.find("check box", "Auto Exposure", depth=10))
        if auto.checked():
            j.click(*auto.centre())
        j.wait_for("Auto Exposure unticked", lambda: not auto.checked())
        live = Live(k)

        enter_value(k, pane, "Exposure Time:", "Exposure Time", "10")
        default = live.settled("10ms")
        enter_value(k, pane, "Exposure Time:", "Exposure Time", "2.5")
        dark = live.settled("2.5ms", lambda m: m < default - 10)
        enter_value(k, pane, "Exposure Time:", "Exposure Time", "40")
        bright = live.settled("40ms", lambda m: m > default + 10)
        print(f"ground on the screen: {dark:.1f} at 2.5 ms, {default:.1f} at 10 ms, {bright:.1f} at 40 ms")
        j.check(dark < default - 20, f"a quarter of the exposure shows {dark:.1f}, the default {default:.1f}")
        j.check(bright >= 250, f"four times the exposure shows {bright:.1f}, not the saturated white")

        # The gain slider dragged from its left end (100 %) a little to the right.
        enter_value(k, pane, "Exposure Time:", "Exposure Time", "2.5")
        live.settled("2.5ms_again", lambda m: abs(m - dark) <= 2)
        gain = slider(pane, "Gain:")
        gx, gy, gw, gh = gain.extents()
        j.drag([(gx + 5, gy + gh // 2), (gx + 5 + max(gw // 30, 3), gy + gh // 2)])
        shown = j.wait_for("the gain above 100 %", lambda: (
            lambda v: v if v and float(v) > 150 else None)(re.sub(r"[^\d.]", "", value_button(pane, "Gain:").name)))
        percent = float(shown)
        gained = live.settled(f"gain_{shown}", lambda m: m > dark + 10)
        # The same light by the exposure time: 2.5 ms times the gain, at 100 %.
        enter_value(k, pane, "Gain:", "Gain", "100")
        same = f"{2.5 * percent / 100:.3f}"
        enter_value(k, pane, "Exposure Time:", "Exposure Time", same)
        by_time = live.settled(f"{same}ms", lambda m: m > dark + 10)
        print(f"gain {percent:.0f} % at 2.5 ms: {gained:.1f}; {same} ms at 100 %: {by_time:.1f}")
        # The gain goes in steps of 0.3 dB (3.5 %), truncated: within 5 %.
        j.check(abs(gained - by_time) <= max(4, 0.05 * by_time),
                f"{percent:.0f} % gain shows {gained:.1f}, the exposure of the same product {by_time:.1f}")

        # Snaps saved as TIFF hold what the live window showed.
        enter_value(k, pane, "Exposure Time:", "Exposure Time", "2.5")
        live.settled("2.5ms_snap", lambda m: abs(m - dark) <= 2)
        dark_file = snap_as_tiff(k, pane, os.path.join(work, "dark.tif"))
        enter_value(k, pane, "Exposure Time:", "Exposure Time", "10")
        live.settled("10ms_snap", lambda m: abs(m - default) <= 2)
        default_file = snap_as_tiff(k, pane, os.path.join(work, "default.tif"))
        print(f"ground in the TIFF snaps: {dark_file:.1f} at 2.5 ms, {default_file:.1f} at 10 ms")
        j.check(abs(dark_file - dark) <= 4 and abs(default_file - default) <= 4,
                f"the snaps hold {dark_file:.1f} and {default_file:.1f}, "
                f"the live window showed {dark:.1f} and {default:.1f}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
