#!/usr/bin/env python3
"""A user compares two open pictures: Ctrl+M (Compare...) on the current one offers
the other in a list; ticked and OK, a Compare window shows both side by side at
their size, the current one on the left.

    compare_journey.py <kestrix> <work dir>
"""

import os

import journey as j

SIZE = (160, 120)
FIRST, SECOND = "rgb(220,80,40)", "rgb(40,120,220)"


def boxes(k, label):
    shot = k.screenshot(label)
    return j.colour_box(shot, FIRST), j.colour_box(shot, SECOND)


def run(program, work):
    first = j.make_picture(os.path.join(work, "first.png"), SIZE, FIRST, [(10, 10, 40, 30)])
    second = j.make_picture(os.path.join(work, "second.png"), SIZE, SECOND, [(10, 10, 40, 30)])
    with j.Kestrix(program, work, [first, second]) as k:
        j.Picture(k, SECOND, SIZE, "second")  # the last opened is the current picture
        j.xdotool("windowfocus", "--sync", k.main_window_id())
        j.key("ctrl+m")
        dialog = k.dialog("Compare")
        item = j.wait_for("first.png offered", lambda: dialog.find("list item", "first.png", depth=6))
        x, y, w, h = item.extents()

        def ticked():
            if not item.checked():
                j.click(x + 8, y + h // 2)  # its box, at the entry's left
            return j.wait_for("the tick", item.checked, timeout=3) if not item.checked() else True
        j.wait_for("first.png ticked", lambda: _try(ticked))
        ok = j.wait_for("OK enabled", lambda: (lambda b: b if b.enabled() else None)(dialog.find("push button", "OK")))
        j.click(*ok.centre())
        j.wait_for("the Compare window", lambda: any(t.name == "Compare" for t in k.window.find_all("page tab", depth=8)))

        def side_by_side(scale, label):
            a, b = boxes(k, label)
            want = (SIZE[0] * scale, SIZE[1] * scale)
            if not a or not b or (a[2], a[3]) != want or (b[2], b[3]) != want:
                return None
            return (a, b) if b[0] + b[2] <= a[0] else None  # the current picture (second) on the left
        j.wait_for("both pictures side by side at their size", lambda: side_by_side(1, "compare"))

        k.quit_without_saving()


def _try(probe):
    try:
        return probe()
    except j.JourneyFailed:
        return None


if __name__ == "__main__":
    j.main(run)
