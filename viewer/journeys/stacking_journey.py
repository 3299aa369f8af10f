#!/usr/bin/env python3
"""A user combines pictures: focus stacking of three pictures each sharp in another
third (the stacked picture is sharp everywhere, sharper than each of them), stitching
of two overlapping parts of one scene (the result is about as wide as the scene), HDR
of a dark and a bright exposure (the merged picture keeps the detail of the dark
exposure's shadows and of the bright exposure's highlights) and, from the Process
menu, image stacking of a noisy video (the stacked picture is less noisy than a
frame). Each result opens in a window of its own, is saved as PNG and read back.

    stacking_journey.py <kestrix> <work dir>
"""

import os
import subprocess

import numpy as np
from PIL import Image, ImageFilter

import journey as j

PANES = ("Camera", "Folders", "Undo/Redo", "Layer", "Measurement")


def sharpness(a):
    """The mean size of the grey picture's Laplacian: detail a blur takes away."""
    g = a.astype(float).mean(axis=2) if a.ndim == 3 else a.astype(float)
    lap = 4 * g[1:-1, 1:-1] - g[:-2, 1:-1] - g[2:, 1:-1] - g[1:-1, :-2] - g[1:-1, 2:]
    return float(np.abs(lap).mean())


def blobs(rng, w, h):
    """A scene of blobs of three sizes, 0..1: texture and corners to match on."""
    acc = np.zeros((h, w))
    for s in (3, 7, 15):
        n = rng.random((h // s + 2, w // s + 2))
        big = np.kron(n, np.ones((s, s)))[:h, :w]
        acc += np.array(Image.fromarray((big * 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(s / 3))) / 255.0
    return (acc - acc.min()) / (acc.max() - acc.min())


def save(path, a):
    Image.fromarray(a).save(path)
    return path


def picture_tabs(k):
    return [t.name for t in k.window.find_all("page tab", depth=8) if t.name not in PANES]


def result_of(k, before, what, work, name):
    """Waits for the window a command opens, saves its picture as PNG; the pixels."""
    tabs = j.wait_for(f"the window of the {what}", lambda: (lambda t: t if len(t) > len(before) else None)(picture_tabs(k)))
    k.screenshot(name)
    path = os.path.join(work, f"{name}.png")
    j.save_as(k, path)
    with Image.open(path) as im:
        return np.array(im.convert("RGB")), tabs


def choose_in_list(k, dialog, names, add):
    """Chooses each picture of `names` in the dialog's first list and adds it."""
    for name in names:
        item = j.wait_for(f"{name} in the list", lambda: next(
            (i for i in dialog.find_all("list item", depth=8) if i.name == name and i.extents()[0] < dialog.extents()[0] + 200),
            None))
        j.click(*item.centre())
        button = j.wait_for(f"{add} enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
            dialog.find("push button", add)))
        j.click(*button.centre())


def press(dialog, name):
    button = j.wait_for(f"\"{name}\" enabled", lambda: (lambda b: b if b is not None and b.enabled() else None)(
        dialog.find("push button", name)))
    j.click(*button.centre())


def focus_stacking(k, work, files, base):
    before = picture_tabs(k)
    j.click(*k.button("Extended Depth of Field").centre())
    wizard = k.dialog("Extended Depth of Field")
    choose_in_list(k, wizard, [os.path.basename(f) for f in files], "Add>>")
    for _ in range(3):
        press(wizard, "Next >")
    press(wizard, "Finish")
    stacked, _ = result_of(k, before, "focus stacking", work, "stacked")
    j.check(stacked.shape == base.shape, f"the stacked picture is {stacked.shape}, the pictures {base.shape}")
    inputs = [sharpness(np.array(Image.open(f).convert("RGB"))) for f in files]
    got = sharpness(stacked)
    j.check(got > 1.2 * max(inputs), f"the stacked picture's sharpness {got:.1f}, the pictures' {inputs}")
    # The method stretches the contrast: the stacked picture follows the sharp scene
    # up to brightness and contrast.
    match = float(np.corrcoef(stacked.astype(float).ravel(), base.astype(float).ravel())[0, 1])
    j.check(match > 0.9, f"the stacked picture follows the sharp scene only by a correlation of {match:.2f}")


def stitching(k, work, files, scene_width, height):
    before = picture_tabs(k)
    j.click(*k.button("Stitching").centre())
    wizard = k.dialog("Stitching")
    choose_in_list(k, wizard, [os.path.basename(f) for f in files], "Add>>")
    press(wizard, "Next >")
    press(wizard, "Finish")
    stitched, _ = result_of(k, before, "stitching", work, "stitched")
    widths = [Image.open(f).size[0] for f in files]
    h, w = stitched.shape[:2]
    j.check(max(widths) + 60 <= w <= scene_width + 30,
            f"the stitched picture is {w} wide, its parts {widths}, the scene {scene_width}")
    j.check(0.8 * height <= h <= 1.25 * height, f"the stitched picture is {h} high, its parts {height}")
    j.check(float(stitched.std()) > 20, "the stitched picture is flat")


def hdr(k, work, files):
    before = picture_tabs(k)
    j.click(*k.button("HDR").centre())
    dialog = k.dialog("High Dynamic Range (HDR)")
    choose_in_list(k, dialog, [os.path.basename(f) for f in files], "Add>>")
    press(dialog, "OK")
    merged, _ = result_of(k, before, "HDR merge", work, "merged")
    dark, bright = (np.array(Image.open(f).convert("RGB")).astype(float) for f in files)
    j.check(merged.shape == dark.shape, f"the merged picture is {merged.shape}, the exposures {dark.shape}")
    m = merged.astype(float)
    q = dark.shape[1] // 4
    # The shadows (left quarter) show more detail than in the dark exposure, the
    # highlights (right quarter, clipped in the bright exposure) more than there.
    j.check(m[:, :q].std() > 1.3 * dark[:, :q].std(),
            f"shadows: the merged picture's spread {m[:, :q].std():.1f}, the dark exposure's {dark[:, :q].std():.1f}")
    j.check(m[:, -q:].std() > 1.3 * bright[:, -q:].std() + 2,
            f"highlights: the merged picture's spread {m[:, -q:].std():.1f}, the bright exposure's {bright[:, -q:].std():.1f}")


def image_stacking(k, work, video, clean, noise):
    before = picture_tabs(k)
    k.choose_menu("Process", "Image Stacking...")
    dialog = k.dialog("Open")
    j.click(*j.wait_for("the file name field", lambda: dialog.find("text", "File name:", depth=6)).centre())
    j.key("ctrl+a")
    j.type_text(video)
    j.key("Return")
    stacked, _ = result_of(k, before, "image stacking", work, "video_stacked")
    j.check(stacked.shape == clean.shape, f"the stacked picture is {stacked.shape}, the video's frames {clean.shape}")
    left = float((stacked.astype(float) - clean.astype(float)).std())
    j.check(left < 0.6 * noise, f"the stacked picture's noise {left:.1f}, a frame's {noise:.1f}")


def run(program, work):
    rng = np.random.default_rng(7)
    # Focus stacking: three pictures of one scene of blocks, each sharp in its own third.
    w, h = 240, 180
    base = np.kron((rng.random((h // 4, w // 4)) > 0.5).astype(np.uint8) * 200 + 30, np.ones((4, 4), np.uint8))
    base = np.stack([base] * 3, axis=2)
    blurred = np.array(Image.fromarray(base).filter(ImageFilter.GaussianBlur(3)))
    focus = []
    for i in range(3):
        a = blurred.copy()
        a[:, i * w // 3:(i + 1) * w // 3] = base[:, i * w // 3:(i + 1) * w // 3]
        focus.append(save(os.path.join(work, f"focus{i}.png"), a))

    # Stitching: two parts of a 360-wide scene, overlapping by 80 pixels.
    s = blobs(rng, 360, 200)
    scene = (np.stack([s, s * 0.8 + 0.1, 1 - s], axis=2) * 255).astype(np.uint8)
    parts = [save(os.path.join(work, "left.png"), scene[:, :220]), save(os.path.join(work, "right.png"), scene[:, 140:])]

    # HDR: a scene brightening to the right, exposed dark and bright.
    radiance = np.linspace(0.05, 1.0, 300)[None, :] * (0.6 + 0.4 * blobs(rng, 300, 160))
    exposures = []
    for name, gain in (("dark", 0.9), ("bright", 3.5)):
        v = np.clip(radiance * gain * 255, 0, 255).astype(np.uint8)
        exposures.append(save(os.path.join(work, f"{name}.png"), np.stack([v] * 3, axis=2)))

    # Image stacking: twelve frames of one scene with noise, losslessly coded.
    clean = (np.stack([blobs(rng, 160, 120)] * 3, axis=2) * 160 + 48).astype(np.uint8)
    noise = 18.0
    frames = [np.clip(clean + rng.normal(0, noise, clean.shape), 0, 255).astype(np.uint8) for _ in range(12)]
    video = os.path.join(work, "noisy.avi")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "160x120", "-r", "10",
                    "-i", "-", "-c:v", "ffv1", video], input=b"".join(f.tobytes() for f in frames), check=True)
    frame_noise = float((frames[0].astype(float) - clean.astype(float)).std())

    # OpenCV's stitching blender opens the OpenCL runtime (pocl, whose LLVM puts an
    # alternate signal stack of its own on the stitching thread); AddressSanitizer
    # would unmap that heap block as its own when the thread ends, and abort.
    if "ASAN_OPTIONS" in os.environ:
        os.environ["ASAN_OPTIONS"] += ":use_sigaltstack=0"
    with j.Kestrix(program, work, focus + parts + exposures) as k:
        j.wait_for("the seven pictures open", lambda: len(picture_tabs(k)) == 7)
        focus_stacking(k, work, focus, base)
        stitching(k, work, parts, scene.shape[1], scene.shape[0])
        hdr(k, work, exposures)
        image_stacking(k, work, video, clean, frame_noise)
        k.quit_without_saving()


if __name__ == "__main__":
    j.main(run)
