#pragma once
// FITS files of captured pictures: a raw frame through the Bayer writer, a picture
// through the image writer, both with the capture record's observation keywords.
#include <cstdint>
#include <span>
#include <string>

#include "imaging/capture_info.h"
#include "imaging/dib.h"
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

}  // namespace kestrix
