// The zoom box of the main toolbar: reading what the user typed or chose, and
// writing the current zoom ratio back as text.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrix {

// The largest zoom (in percent) that any view accepts; a typed number above it is
// treated like an unparsable text.
inline constexpr double kLargestZoomPercent = 6400.0;

// What a zoom text asks for: nothing, one of the three fit modes (code -1 fit width,
// -2 fit height, -3 fit the whole image) or the ratio numerator / 1000.
struct ZoomRequest {
  enum Kind { kNothing, kFit, kRatio } kind = kNothing;
  int fit_code = 0;
  uint32_t numerator = 0;  // of numerator / 1000
};

// Reads a zoom text: leading blanks and tabs skipped; one of `fit_texts` exactly gives
// its fit code; otherwise a decimal number, optional blanks/tabs, at most one "%" and
// blanks/tabs. Zero, negative, non-finite or too large numbers ask for nothing.
ZoomRequest ParseZoomText(std::string_view text, const std::array<std::string, 3>& fit_texts);

// "%u%" when the percentage is whole, else one decimal ("33.3%").
std::string FormatZoomRatio(uint32_t numerator, uint32_t denominator);

// The text last shown in the zoom box, so that showing the same ratio again costs
// nothing.
class ZoomTextState {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  // Answers true (and keeps the new text) when the ratio's text differs from the one
  // shown; the caller then writes it into the box.
  bool Update(uint32_t numerator, uint32_t denominator);

 private:
  std::string text_ = "100%";
};

}  // namespace kestrix
