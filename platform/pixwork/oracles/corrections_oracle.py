"""Independent computations of the view's one-step corrections for the tests (NumPy,
SciPy), straight from their formulas at full resolution and in double precision.

  corrections_oracle.py OP IN OUT HEIGHT WIDTH CHANNELS MAXIMUM

OP is awf, laplacian or retinex. IN and OUT hold the samples top row first, channels
interleaved (B, G, R), as bytes when MAXIMUM is 255, else little-endian 16-bit samples.
Exit 3 with a message naming the package when an oracle package is missing.
"""
import math
import sys

try:
    import numpy as np
    from scipy import ndimage
except ImportError as missing:
    name = "python3-numpy" if (missing.name or "").startswith("numpy") else "python3-scipy"
    print("oracle package missing: %s (%s)" % (name, missing), file=sys.stderr)
    sys.exit(3)


def round_half_up(values):
    return np.floor(values + 0.5)


def awf(picture, maximum):
    out = np.empty_like(picture)
    for c in range(picture.shape[2]):
        x = picture[:, :, c]
        mean = ndimage.uniform_filter(x, size=5, mode="mirror")
        mean_square = ndimage.uniform_filter(x * x, size=5, mode="mirror")
        variance = np.maximum(mean_square - mean * mean, 0.0)
        noise = variance.mean()
        denominator = np.maximum(variance, noise)
        safe = np.where(denominator > 0, denominator, 1.0)
        gain = np.where(denominator > 0, np.maximum(variance - noise, 0.0) / safe, 0.0)
        out[:, :, c] = round_half_up(mean + gain * (x - mean))
    return np.clip(out, 0, maximum)


def laplacian(picture, maximum):
    out = np.empty_like(picture)
    for c in range(picture.shape[2]):
        x = picture[:, :, c].astype(np.int64)
        out[:, :, c] = x - ndimage.laplace(x, mode="mirror")
    return np.clip(out, 0, maximum)


def retinex(picture, maximum):
    intensity = picture.mean(axis=2)
    log_intensity = np.log(intensity + 1.0)
    response = np.zeros_like(intensity)
    for sigma in (15.0, 80.0, 250.0):
        blurred = ndimage.gaussian_filter(intensity, sigma, mode="reflect", truncate=4.0)
        response += log_intensity - np.log(blurred + 1.0)
    response /= 3.0
    flat = response.ravel()
    last = flat.size - 1
    low = np.partition(flat, int(math.floor(0.01 * last)))[int(math.floor(0.01 * last))]
    high = np.partition(flat, int(math.ceil(0.99 * last)))[int(math.ceil(0.99 * last))]
    if high - low < 1e-3:
        return picture
    stretched = np.clip((response - low) / (high - low) * maximum, 0.0, maximum)
    largest = picture.max(axis=2)
    dark = intensity <= 0
    factor = np.minimum(stretched / np.where(dark, 1.0, intensity), maximum / np.where(largest > 0, largest, 1.0))
    out = np.minimum(round_half_up(picture * factor[:, :, None]), maximum)
    out[dark] = round_half_up(stretched[dark])[:, None]
    return out


def main(args):
    op, source, target = args[0], args[1], args[2]
    height, width, channels, maximum = (int(a) for a in args[3:7])
    dtype = np.uint8 if maximum == 255 else np.dtype("<u2")
    picture = np.fromfile(source, dtype=dtype).reshape(height, width, channels).astype(np.float64)
    result = {"awf": awf, "laplacian": laplacian, "retinex": retinex}[op](picture, float(maximum))
    result.astype(dtype).tofile(target)


if __name__ == "__main__":
    main(sys.argv[1:])
