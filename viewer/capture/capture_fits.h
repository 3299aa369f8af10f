#pragma once
// FITS files of captured pictures: a raw frame through the Bayer writer, a picture
// through the image writer, both with the capture record's observation keywords.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "imaging/capture_info.h"
#include "imaging/dib.h"
#include "imaging/fits_files.h"
#include "imaging/fits_keywords.h"

namespace kestrix {

// What the writers are told besides the record: the program's name and the metadata
// store whose enabled fields choose the keywords (null: none).
struct CaptureFitsContext {
  const MetadataStore* store = nullptr;
  ProgramIdentity identity;
};

// The keywords of a capture. `forImage`: the image writer's rule, which records an
// exposure only when both its numerator and denominator are at least 1.
FitsMetadata CaptureFitsMetadata(const CaptureInfo& info, const CaptureFitsContext& context, bool forImage);

// `rawFrame`: a 40-byte header whose compression field holds the Bayer order, then
// width x height samples. False for a frame whose bytes do not hold its samples.
bool WriteCaptureFits(std::span<const uint8_t> rawFrame, const CaptureInfo& info, int compression, int stretch,
                      const std::string& path, const CaptureFitsContext& context);
// An RGB24, RGB48 or 8-bit picture; monochrome pictures (the record's flag) are
// stored as one plane.
bool WriteCaptureFits(const Dib& picture, const CaptureInfo& info, int compression, int stretch,
                      const std::string& path, const CaptureFitsContext& context);

// A captured still as the capture road holds it: a raw frame (header and samples)
// or a picture.
struct CapturedStill {
  std::span<const uint8_t> rawFrame;
  const Dib* picture = nullptr;
};

// The sample depth the FITS save dialog offers for a still: a raw frame's bit count,
// else the bit count / 3 for deep pictures and 8 otherwise.
int CaptureFitsDialogBits(const CapturedStill& still);

// The user's choice in the FITS save dialog.
struct FitsSaveChoice {
  std::string path;
  FitsSaveOptions options{0, 1};
};
// Runs the dialog for a sample depth; none when cancelled.
using FitsSaveAsk = std::function<std::optional<FitsSaveChoice>(int bitsPerSample)>;

// Without `ask`: writes to `path` uncompressed with `fitsStretch` ("Settings"
// "FitsStretch"). With it: writes where and as the dialog says; a failed write calls
// `failed` (the error box), a cancelled dialog writes nothing. True when written.
bool SaveCaptureFits(const CapturedStill& still, const CaptureInfo& info, const FitsSaveAsk& ask,
                     const std::string& path, int fitsStretch, const CaptureFitsContext& context,
                     const std::function<void()>& failed);

}  // namespace kestrix
