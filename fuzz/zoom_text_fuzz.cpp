// The zoom box's text reader on arbitrary text: never a crash; a ratio it accepts is
// above zero and within the largest zoom, and its text form reads back to the same
// ratio.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zoom_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::array<std::string, 3> fits = {"Fit Width", "Fit Height", "Fit Window"};
  const kestrix::ZoomRequest r = kestrix::ParseZoomText(text, fits);
  if (r.kind == kestrix::ZoomRequest::kFit && (r.fit_code < -3 || r.fit_code > -1)) std::abort();
  if (r.kind == kestrix::ZoomRequest::kRatio) {
    if (r.numerator == 0 || r.numerator > kestrix::kLargestZoomPercent * 10) std::abort();
    const kestrix::ZoomRequest back = kestrix::ParseZoomText(kestrix::FormatZoomRatio(r.numerator, 1000), fits);
    if (back.kind != kestrix::ZoomRequest::kRatio || back.numerator != r.numerator) std::abort();
  }
  return 0;
}
