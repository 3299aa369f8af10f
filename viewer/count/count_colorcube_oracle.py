# The colour-cube road's independent answer: the objects of a picture by scikit-image
# on the mask that numpy computes from colour cubes, written as JSON.
#   count_colorcube_oracle.py <picture.png> <answer.json> rmin rmax gmin gmax bmin bmax invert [...]
#       seven numbers per cube; a pixel belongs to the class when it lies inside at
#       least one cube with invert 0 and inside no cube with invert 1, bounds inclusive.
#       Objects: 8-connected components.
# Answer: {"objects": [{"area", "x", "y"}]} in label order.
import json
import sys

try:
    import numpy
    import skimage.io
    import skimage.measure
except ImportError as missing:
    # The Debian package that brings the module.
    module = (missing.name or "").split(".")[0]
    package = {"numpy": "python3-numpy", "skimage": "python3-skimage"}.get(module, module)
    sys.exit(package + " is not installed (scripts/install-deps installs it)")

picture_path, answer_path = sys.argv[1:3]
values = [int(v) for v in sys.argv[3:]]
if len(values) % 7 != 0:
    sys.exit("seven numbers per cube")
rgb = skimage.io.imread(picture_path)[:, :, :3].astype(numpy.int64)
r, g, b = rgb[:, :, 0], rgb[:, :, 1], rgb[:, :, 2]

included = numpy.zeros(r.shape, dtype=bool)
excluded = numpy.zeros(r.shape, dtype=bool)
for i in range(0, len(values), 7):
    rmin, rmax, gmin, gmax, bmin, bmax, invert = values[i:i + 7]
    inside = (r >= rmin) & (r <= rmax) & (g >= gmin) & (g <= gmax) & (b >= bmin) & (b <= bmax)
    if invert:
        excluded |= inside
    else:
        included |= inside
mask = included & ~excluded

labels = skimage.measure.label(mask, connectivity=2)
objects = []
for region in skimage.measure.regionprops(labels):
    row, column = region.centroid
    objects.append({"area": int(region.area), "x": float(column), "y": float(row)})
with open(answer_path, "w") as out:
    json.dump({"objects": objects}, out)
