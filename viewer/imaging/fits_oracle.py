"""Independent reader and writer of FITS files for the tests (astropy).

  fits_oracle.py read FILE...   one JSON line per file: shape, keywords; the data array
                                as little-endian samples in FILE.raw (first row first)
  fits_oracle.py make DIR       writes the foreign files the reader must handle
"""
import json
import sys

import numpy as np
from astropy.io import fits

def image_hdu(hdul):
    for hdu in hdul:
        if hdu.is_image and hdu.data is not None:
            return hdu
    return None


def read(paths):
    for path in paths:
        with fits.open(path) as hdul:
            hdu = image_hdu(hdul)
            data = hdu.data
            out = data.astype("<u2" if data.dtype.itemsize > 1 else "u1")
            out.tofile(path + ".raw")
            keys = {k: hdu.header[k] for k in hdu.header if k not in ("COMMENT", "HISTORY", "")}
            comments = [str(c) for c in hdu.header.get("COMMENT", [])]
            print(json.dumps({"path": path, "shape": list(data.shape), "keys": keys, "comments": comments}))


def make(folder):
    rows = np.arange(6 * 4, dtype=np.uint8).reshape(6, 4)  # 6 rows of 4, first row 0..3
    hdu = fits.PrimaryHDU(rows)
    hdu.header["ROWORDER"] = "BOTTOM-UP"
    hdu.writeto(folder + "/bottom_up.fits", overwrite=True)
    fits.PrimaryHDU(rows).writeto(folder + "/top_down_unsaid.fits", overwrite=True)
    fits.PrimaryHDU(np.zeros((4, 6, 4), dtype=np.uint8)).writeto(folder + "/four_planes.fits", overwrite=True)
    fits.PrimaryHDU(np.zeros((6, 4), dtype=np.int32)).writeto(folder + "/bitpix32.fits", overwrite=True)
    fits.PrimaryHDU(np.zeros((6, 4), dtype=np.float32)).writeto(folder + "/bitpix-32.fits", overwrite=True)
    table = fits.BinTableHDU.from_columns([fits.Column(name="a", format="J", array=np.arange(3))])
    fits.HDUList([fits.PrimaryHDU(), table]).writeto(folder + "/table_first.fits", overwrite=True)
    # 16-bit samples under three scalings: unsigned (BZERO 32768), signed, BSCALE 2.
    cells = np.arange(6 * 4).reshape(6, 4)
    fits.PrimaryHDU((40000 + cells).astype(np.uint16)).writeto(folder + "/unsigned16.fits", overwrite=True)
    fits.PrimaryHDU((100 * cells).astype(np.int16)).writeto(folder + "/signed16.fits", overwrite=True)
    hdu = fits.PrimaryHDU((2 * cells).astype(np.float64))
    hdu.scale("int16", bscale=2, bzero=0)
    hdu.writeto(folder + "/scaled16.fits", overwrite=True)
    hdu = fits.PrimaryHDU(np.full((8, 8), 200, dtype=np.uint8))
    hdu.header["COLORTYP"] = "RGGBX"
    hdu.writeto(folder + "/rggbx.fits", overwrite=True)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2:])
    else:
        make(sys.argv[2])
