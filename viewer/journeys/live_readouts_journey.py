#!/usr/bin/env python3
"""A user reads the status bar of a simulated camera's live window: the frame rate it
shows is the rate the frame counter beside it counts at, and the uncooled SIM-M1558,
whose sensor has a thermometer, shows the sensor's room temperature; SIM-M15B2, which
has none, shows no temperature.

    live_readouts_journey.py <kestrix> <work dir>
"""

import os
import re
import time

import journey as j

CAMERAS = ("M1558", "M15B2")  # the library's simulated models SIM-M1558 and SIM-M15B2


def status_labels(k):
    status = j.wait_for("the status bar", lambda: k.window.find("status bar", depth=1))
    return [c.name for c in status.find_all("label", depth=3)]


def rate_and_count(k):
    """(seconds, the frame rate shown, the frame count shown) from the status bar."""
    def probe():
        for label in status_labels(k):
            m = re.fullmatch(r"Frame Rate: ([\d.]+); Frame: (\d+)", label)
            if m:
                return time.monotonic(), float(m[1]), int(m[2])
        return None
    return j.wait_for("the frame rate and count in the status bar", probe)


def temperatures(k):
    return [l for l in status_labels(k) if re.fullmatch(r"-?\d+\.\d°[CF]", l)]


def run(program, work):
    os.environ["OSTREL_SIMULATE"] = ",".join("SIM-" + c for c in CAMERAS)
    with j.Kestrix(program, work) as k:
        k.open_camera(CAMERAS[0])
        shown = j.wait_for("a temperature in the status bar", lambda: temperatures(k))
        celsius = float(shown[0].rstrip("°C"))
        j.check(10 <= celsius <= 40, f"the uncooled {CAMERAS[0]} shows {shown[0]}, not a room's temperature")

        # The rate shown is refreshed every second or so; over a few seconds its
        # readings average to the rate the counter goes up at (a loaded machine slows
        # both alike).
        first = rate_and_count(k)
        readings = []
        while time.monotonic() - first[0] < 4:
            time.sleep(0.5)
            readings.append(rate_and_count(k)[1])
        last = rate_and_count(k)
        counted = (last[2] - first[2]) / (last[0] - first[0])
        shown_rate = sum(readings) / len(readings)
        k.screenshot("readouts")
        print(f"frame rate shown {shown_rate:.1f} on average, counted {counted:.1f} a second; {shown[0]}")
        j.check(counted > 0 and 0.7 <= shown_rate / counted <= 1.4,
                f"the status bar shows {readings} frames a second while its counter counts {counted:.1f}")
        k.quit_without_saving()

    with j.Kestrix(program, os.path.join(work, "second")) as k:
        k.open_camera(CAMERAS[1])
        rate_and_count(k)
        time.sleep(2.5)  # past the temperature timer's first reading
        j.check(not temperatures(k), f"{CAMERAS[1]}, without a thermometer, shows {temperatures(k)}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
