#!/usr/bin/env python3
"""A user saves a picture with File > Save As...: the name typed decides the file's
format, whichever type the list shows (a ".png" name with TIFF chosen is a PNG file,
a ".tif" name with the list's "All Supported Files" is a TIFF file); a name of the
chosen type keeps it. Each file is read back with ImageMagick and libtiff's tiffinfo.

    save_as_journey.py <kestrix> <work dir>
"""

import os
import subprocess

import journey as j

SIZE = (200, 100)
FILL = "rgb(90,160,60)"
# (type chosen in the list, by the start of its name; name typed; format the file holds)
CASES = [
    ("TIFF", "typed.png", "PNG"),
    ("All Supported Files", "typed.tif", "TIFF"),
    ("JPEG", "typed.jpg", "JPEG"),
    ("WebP", "typed.bmp", "BMP3"),  # ImageMagick names the plain BMP "BMP3"
]


def choose_type(k, start):
    # The dialog and its list are found again each time: a dialog that lays itself out
    # anew replaces their accessible objects, and the old ones answer nothing.
    def type_list():
        return j.wait_for("the type list", lambda: next(
            (c for c in k.dialog("Save As").find_all("combo box", depth=6) if "(*." in c.name), None))

    j.choose_list_entry(type_list, lambda shown: shown.startswith(start), f"the type {start}")


def run(program, work):
    picture = j.make_picture(os.path.join(work, "slide.png"), SIZE, FILL, [(10, 10, 40, 30)])
    with j.Kestrix(program, work, [picture]) as k:
        j.Picture(k, FILL, SIZE)
        for chosen, name, holds in CASES:
            k.choose_menu("File", "Save As...")
            choose_type(k, chosen)
            j.click(*j.wait_for("the file name field",
                                lambda: k.dialog("Save As").find("text", "File name:", depth=6)).centre())
            j.key("ctrl+a")
            path = os.path.join(work, name)
            j.type_text(path)
            j.key("Return")
            j.wait_for(f"{name} written", lambda: os.path.isfile(path) and os.path.getsize(path) > 0)
            j.wait_for("the Save As dialog closed", lambda: k.app.find(name="Save As", depth=1) is None)
            magick = subprocess.run(["identify", "-format", "%m %w %h", path], check=True, capture_output=True,
                                    text=True).stdout.split()
            j.check(magick == [holds, str(SIZE[0]), str(SIZE[1])],
                    f"{name} saved with {chosen} chosen holds {magick}, not {holds}")
            if holds == "TIFF":
                info = subprocess.run(["tiffinfo", path], capture_output=True, text=True)
                j.check(info.returncode == 0 and f"Image Width: {SIZE[0]} Image Length: {SIZE[1]}" in info.stdout,
                        f"tiffinfo of {name}: {info.stdout} {info.stderr}")
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
