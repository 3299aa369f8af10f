#!/usr/bin/env python3
"""Finds the simulated cameras' test chart in a screenshot of the live view and says
what is not where it belongs; prints nothing and exits 0 when all is.

The chart's picture is the largest rectangle of its dark ground (a quarter grey)
inside the view; features are found by their place in it (fractions of its width and
height, as the simulators draw them), and colours are judged against the picture's
own white patch, so the program's white balance and tone curve do not matter.
   live_chart_check.py <screenshot.png>
"""
import sys
from PIL import Image

PATCHES = [("red", (1, 0, 0)), ("green", (0, 1, 0)), ("blue", (0, 0, 1)), ("cyan", (0, 1, 1)),
           ("magenta", (1, 0, 1)), ("yellow", (1, 1, 0)), ("white", (1, 1, 1)), ("grey", (.5, .5, .5))]


def main(path):
    img = Image.open(path).convert("RGB")
    w, h = img.size
    px = img.load()
    # The view lies right of the camera dock and below the toolbar and rulers.
    def ground(x, y):
        r, g, b = px[x, y]
        return abs(r - g) < 12 and abs(g - b) < 12 and 30 <= g <= 110
    rows = [y for y in range(100, h - 60) if sum(ground(x, y) for x in range(320, w - 40, 8)) > 30]
    if not rows:
        return "no picture of the chart in the view"
    top, bottom = rows[0], rows[-1]
    mid = (top + bottom) // 2
    cols = [x for x in range(320, w - 20) if ground(x, mid) or ground(x, top + 2)]
    left, right = cols[0], cols[-1]
    cw, ch = right - left + 1, bottom - top + 1
    if cw < 200 or ch < 100:
        return "the picture found is too small: %dx%d" % (cw, ch)

    def at(fx, fy):
        x0, y0 = left + int(fx * cw), top + int(fy * ch)
        box = [px[x, y] for x in range(x0 - 2, x0 + 3) for y in range(y0 - 2, y0 + 3)]
        return [sum(c[i] for c in box) / len(box) for i in range(3)]

    problems = []
    white = at(0.30 + 6.5 * 0.08, 0.15)
    gnd = at(0.25, 0.45)
    luma = lambda c: 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]
    threshold = (luma(white) + luma(gnd)) / 2
    for name, fx, fy, bright in (("marker stem", .07, .33, True), ("marker top arm", .19, .08, True),
                                 ("marker middle arm", .14, .23, True), ("below the marker", .07, .45, False),
                                 ("beside the marker stem", .14, .33, False)):
        if (luma(at(fx, fy)) > threshold) != bright:
            problems.append(name + (" not bright" if bright else " bright"))
    for i, (name, want) in enumerate(PATCHES):
        c = at(0.30 + (i + 0.5) * 0.08, 0.15)
        n = [c[k] / max(white[k], 1) for k in range(3)]
        if name in ("white", "grey"):
            if max(n) - min(n) > 0.12:
                problems.append(name + " patch is coloured")
            continue
        for k in range(3):
            on, off = n[k] > 0.6, n[k] < 0.4
            if not (on if want[k] > 0.5 else off):
                problems.append("%s patch has %s %.2f" % (name, "RGB"[k], n[k]))
    return "; ".join(problems)


if __name__ == "__main__":
    verdict = main(sys.argv[1])
    if verdict:
        print(verdict)
        sys.exit(1)
