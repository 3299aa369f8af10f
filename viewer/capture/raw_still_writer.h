#pragma once
// The program's own raw still file: the header fields the raw layout switches on,
// then the sensor samples (16 bits for depths above 8, stretched and byte-swapped as
// the options ask; bytes as delivered otherwise). No signature, no trailer.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "imaging/capture_info.h"
#include "imaging/dib.h"
#include "imaging/raw_save_options.h"
#include "rastio/image_info.h"

namespace kestrix {

// `frame`: a 40-byte header (width, height, bit count = sample depth, compression =
// the raw format code) followed by width x height samples, rows without padding.
// `info` gives the exposure numerator and the gain of the capture. The file is
// written beside the target and renamed over it only when every byte was written, so
// a failure leaves an existing target as it was and no partial file. False on any
// failure, a frame whose bytes do not hold the samples its header claims included.
bool WriteRawStill(const std::string& path, std::span<const uint8_t> frame, const ImageInfo& info,
                   const RawSaveOptions& options);

// The same for a raw picture held in a `Dib` (header and samples in one block), as
// an image view keeps it.
bool WriteRawPicture(const std::string& path, const Dib& frame, const ImageInfo& info, const RawSaveOptions& options);

// Writes a DNG file of a raw frame with its metadata (the program's image writer);
// true when written.
using RawDngWriter = std::function<bool(const std::string& path, std::span<const uint8_t> frame, ImageInfo& info)>;

// Whether a path names a DNG file (its extension, in any case).
bool IsDngPath(const std::string& path);

// A raw capture to `path`: the capture record's common fields go into `imageInfo`,
// then a ".dng" path through `dng` and any other through the raw writer with the
// application's raw layout. False when nothing was written.
bool SaveCaptureRaw(std::span<const uint8_t> frame, const CaptureInfo& info, ImageInfo& imageInfo,
                    const std::string& path, const RawSaveOptions& options, const RawDngWriter& dng);

}  // namespace kestrix
