#pragma once
// FITS images through cfitsio: one reader into a Dib, and two writers (a raw camera
// frame, a Dib). Files are opened and created with cfitsio's disk-file calls, which take
// the name literally, so names holding '(' or '[' need no detour. Writers replace the
// target atomically: a temporary file beside it is renamed over it only when complete.
//
// Row order: the first FITS row is the top of the picture (ROWORDER 'TOP-DOWN' is
// written); a file that says ROWORDER 'BOTTOM-UP' is read the other way round.

#include "imaging/dib.h"
#include "imaging/fits_keywords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrix {

// The answer of a writer for a Dib form it does not write (no file is touched).
inline constexpr int32_t kFitsNotImplemented = int32_t(0x80004001u);
// A writer's answer when a buffer cannot be allocated.
inline constexpr int kFitsNoMemory = -1;

// Compression codes as the FITS dialog lists them: 0 none, 1 GZIP, 2 RICE, 3 HCOMPRESS
// (any other value: GZIP).
struct FitsSaveOptions {
  int compression = 0;
  // Non-zero: samples of 9 to 15 bits are shifted up to 16 bits.
  int stretch = 0;
};

// A new Dib of the image in a FITS file (path in UTF-8), or empty on any failure.
Dib OpenFitsImage(const std::string& path);
// The same for a file held in memory.
Dib OpenFitsImage(const uint8_t* data, size_t size);
// Tests: called with the path once OpenFitsImage holds the file open, before anything
// reads it. Empty (the default): nothing is called.
void SetFitsOpenedHook(std::function<void(const std::string& path)> hook);

// Writes a raw frame record: a 40-byte header (width, height, bit count = significant
// bits, compression = the camera library's Bayer code of the first row or "YYYY")
// followed by the samples, top row first, without padding. 0, a cfitsio status or -1.
// `metadata` (may be null) gives the observation keywords.
int SaveFitsBayer(const std::string& path, const BITMAPINFOHEADER& frame, const FitsSaveOptions& options,
                  const FitsMetadata* metadata = nullptr);

// Writes an 8-bit grey-ramp, 24-bit or deep Dib. With greyCheck a colour picture whose
// channels are equal is stored as a single plane. 0, a cfitsio status, -1 or
// kFitsNotImplemented.
int32_t SaveFitsImage(const std::string& path, const Dib& dib, const FitsSaveOptions& options, bool greyCheck,
                      const FitsMetadata* metadata = nullptr);

}  // namespace kestrix
