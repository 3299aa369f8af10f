#!/usr/bin/env python3
"""A user makes a report of the open picture: File > Current Report... fills the shipped
report template (installed on first use) and hands the document to the desktop's
opener (here a stand-in on PATH that keeps the file it is given); python-docx reads it
back: the report's date line filled in and the picture embedded at its size.

    report_journey.py <kestrix> <work dir>
"""

import datetime
import json
import os
import subprocess

import journey as j

SIZE = (200, 150)


def run(program, work):
    picture = j.make_picture(os.path.join(work, "slide.png"), SIZE, "rgb(30,160,90)", [(20, 20, 60, 50)])
    opened = j.desktop_opener(work)

    with j.Kestrix(program, work, [picture]) as k:
        j.Picture(k, "rgb(30,160,90)", SIZE)
        before = datetime.datetime.now().replace(microsecond=0)
        k.choose_menu("File", "Current Report...")
        document = j.wait_for("the report handed to the word processor", lambda: next(
            (os.path.join(opened, n) for n in os.listdir(opened) if n.endswith(".docx")), None))
        k.screenshot("reported")
        out = subprocess.run(["/usr/bin/python3", os.path.join(j.ROOT, "platform", "office", "docx_oracle.py"), document],
                             capture_output=True, text=True)
        j.check(out.returncode == 0, f"python-docx cannot read {document}: {out.stderr}")
        read = json.loads(out.stdout)
        dated = [p for p in read["paragraphs"] if p.startswith("Report of ")]
        j.check(dated, f"no date line in the report: {read['paragraphs']}")
        when = datetime.datetime.strptime(dated[0][len("Report of "):], "%Y-%m-%d %H:%M:%S")
        j.check(before - datetime.timedelta(seconds=2) <= when <= datetime.datetime.now() + datetime.timedelta(seconds=2),
                f"the report is dated {when}, made at {before}")
        images = [i["image"] for i in read["inline"] if i.get("image")]
        j.check(any((i["width"], i["height"]) == SIZE for i in images),
                f"the picture ({SIZE[0]} x {SIZE[1]}) is not in the report: {images}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
