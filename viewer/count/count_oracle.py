# The counting's independent oracle: the objects of a picture by scikit-image on masks
# computed here with numpy, written as JSON.
#   count_oracle.py ranges <picture.png> <answer.json> rmin rmax gmin gmax bmin bmax [...]
#       one class per six bounds, in list order; a pixel belongs to the first class
#       whose ranges hold it. Objects: 8-connected components.
#   count_oracle.py otsu_dark <picture.png> <answer.json>
#       the pixels at or below the Otsu threshold of the grey Y.
# Answer: {"objects": [{"class", "area", "x", "y"}], "pixels": [per class], "total"}.
import json
import sys

try:
    import numpy
except ImportError:
    sys.exit("python3-numpy is not installed (scripts/install-deps installs it)")
try:
    import skimage.filters
    import skimage.io
    import skimage.measure
except ImportError:
    sys.exit("python3-skimage is not installed (scripts/install-deps installs it)")

mode, picture_path, answer_path = sys.argv[1:4]
rgb = skimage.io.imread(picture_path)[:, :, :3].astype(numpy.int64)
r, g, b = rgb[:, :, 0], rgb[:, :, 1], rgb[:, :, 2]

masks = []
if mode == "ranges":
    bounds = [int(v) for v in sys.argv[4:]]
    taken = numpy.zeros(r.shape, dtype=bool)
    for i in range(0, len(bounds), 6):
        rmin, rmax, gmin, gmax, bmin, bmax = bounds[i:i + 6]
        inside = (r >= rmin) & (r <= rmax) & (g >= gmin) & (g <= gmax) & (b >= bmin) & (b <= bmax) & ~taken
        taken |= inside
        masks.append(inside)
elif mode == "otsu_dark":
    grey = (299 * r + 587 * g + 114 * b + 500) // 1000
    masks.append(grey <= skimage.filters.threshold_otsu(grey))
else:
    sys.exit("unknown mode " + mode)

objects = []
for index, mask in enumerate(masks):
    labels = skimage.measure.label(mask, connectivity=2)
    for region in skimage.measure.regionprops(labels):
        row, column = region.centroid
        objects.append({"class": index, "area": int(region.area), "x": float(column), "y": float(row)})
answer = {"objects": objects, "pixels": [int(m.sum()) for m in masks], "total": int(r.size)}
with open(answer_path, "w") as out:
    json.dump(answer, out)
