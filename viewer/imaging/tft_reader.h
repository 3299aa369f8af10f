#pragma once
// Reads the viewer's own TFT files (plain, bzip2-packed, embedded JPEG) into an image
// view. What the reader needs of the view, the main frame and the layer container is
// the TftViewSink; it is called in this order once the picture is read: the TFT form,
// (forms 1, 2) clearing the view's ImageInfo, CalcFitZoom, SetZoom, TakeDib,
// UpdateImageLayout(255), then the measurement block of the form.

#include "imaging/byte_source.h"
#include "imaging/dib.h"
#include "imaging/edition.h"

#include <cstdint>
#include <string>

namespace kestrix {

// A view's zoom: view pixels per picture pixel as a ratio, so a fitted 1/3 stays 1/3.
struct TftZoom {
  int32_t numerator = 1;
  int32_t denominator = 1;
};

class TftViewSink {
 public:
  virtual ~TftViewSink() = default;
  virtual void SetTftForm(uint32_t form) = 0;
  virtual void ClearImageInfo() = 0;
  // The zoom that fits a picture of this size into the main window.
  virtual TftZoom CalcFitZoom(int width, int height) = 0;
  virtual void SetZoom(TftZoom zoom) = 0;
  // The view owns the picture from here on.
  virtual void TakeDib(Dib dib) = 0;
  virtual void UpdateImageLayout(uint32_t flags) = 0;
  // Form 0: the container's file form, read from the open file at `offset`.
  virtual void LoadFromCFile(ByteSource& file, uint64_t offset) = 0;
  // Form 2: the container's file form, read from a stream positioned at `offset`.
  virtual void LoadFromFile(ByteSource& file, uint64_t offset) = 0;
  // Form 1: the container's memory form; answers the container's resolution.
  virtual double LoadFromBuffer(const uint8_t* data, size_t size) = 0;
  virtual void SetResolution(double resolution) = 0;
};



// Reads a TFT file of any form into the view. False on failure, with the message for
// the user in `message` (empty when there is nothing to say, as for a JPEG that does
// not decode). In the astronomy edition packed and JPEG files skip their measurements.
bool OpenTftFile(TftViewSink& view, const std::string& path, std::string& message,
                 Edition edition = Edition::kStandard);
bool OpenTftFile(TftViewSink& view, ByteSource& file, std::string& message,
                 Edition edition = Edition::kStandard);

// Reads form 1 (one bzip2 stream).
bool ReadTftPacked(TftViewSink& view, const std::string& path, std::string& message,
                   Edition edition = Edition::kStandard);
bool ReadTftPacked(TftViewSink& view, ByteSource& file, std::string& message,
                   Edition edition = Edition::kStandard);

}  // namespace kestrix
