"""scikit-image's answers for the segmentation agreement tests, written as JSON.

  segm_oracle.py label PNG OUT RMIN RMAX GMIN GMAX BMIN BMAX
      the 8-connected components of the pixels inside the ranges: for each object its
      area, centre (x, y; pixel (x, y) centred on (x, y)) and perimeter (regionprops)
  segm_oracle.py otsu PNG OUT
      threshold_otsu of the grey Y = (299 R + 587 G + 114 B + 500) // 1000
  segm_oracle.py watershed PNG OUT RMIN RMAX GMIN GMAX BMIN BMAX
      the object count after peak_local_max + watershed on the distance transform

"seconds" holds the time of the computation itself. Exit 3 with a message naming the
package when an oracle package is missing.
"""
import json
import sys
import time

try:
    import numpy as np
except ImportError as missing:
    print("oracle package missing: python3-numpy (%s)" % missing, file=sys.stderr)
    sys.exit(3)
try:
    from scipy import ndimage
except ImportError as missing:
    print("oracle package missing: python3-scipy (%s)" % missing, file=sys.stderr)
    sys.exit(3)
try:
    from skimage import io, measure, segmentation
    from skimage.feature import peak_local_max
    from skimage.filters import threshold_otsu
except ImportError as missing:
    print("oracle package missing: python3-skimage (%s)" % missing, file=sys.stderr)
    sys.exit(3)


def in_ranges(rgb, bounds):
    r, g, b = rgb[:, :, 0], rgb[:, :, 1], rgb[:, :, 2]
    lo = bounds[0::2]
    hi = bounds[1::2]
    return ((r >= lo[0]) & (r <= hi[0]) & (g >= lo[1]) & (g <= hi[1]) & (b >= lo[2]) & (b <= hi[2]))


def main(argv):
    mode, png, out = argv[1], argv[2], argv[3]
    rgb = io.imread(png).astype(np.int64)[:, :, :3]
    bounds = [int(v) for v in argv[4:10]]
    start = time.perf_counter()
    answer = {}
    if mode == "label":
        labels = measure.label(in_ranges(rgb, bounds), connectivity=2)
        objects = []
        for region in measure.regionprops(labels):
            cy, cx = region.centroid
            objects.append({"area": int(region.area), "x": float(cx), "y": float(cy),
                            "perimeter": float(region.perimeter)})
        answer["objects"] = objects
    elif mode == "otsu":
        grey = (299 * rgb[:, :, 0] + 587 * rgb[:, :, 1] + 114 * rgb[:, :, 2] + 500) // 1000
        answer["threshold"] = float(threshold_otsu(grey))
    elif mode == "watershed":
        mask = in_ranges(rgb, bounds)
        distance = ndimage.distance_transform_edt(mask)
        components = measure.label(mask, connectivity=2)
        peaks = peak_local_max(distance, min_distance=5, labels=components, exclude_border=False)
        markers = np.zeros(mask.shape, dtype=np.int64)
        for i, (y, x) in enumerate(peaks):
            markers[y, x] = i + 1
        split = segmentation.watershed(-distance, markers, mask=mask)
        answer["count"] = int(len(np.unique(split[split > 0])))
    else:
        print("unknown mode %s" % mode, file=sys.stderr)
        return 2
    answer["seconds"] = time.perf_counter() - start
    with open(out, "w") as f:
        json.dump(answer, f)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
