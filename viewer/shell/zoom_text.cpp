#include "zoom_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

}  // namespace

ZoomRequest ParseZoomText(std::string_view text, const std::array<std::string, 3>& fit_texts) {
  text = SkipBlanks(text);
  if (text.empty()) return {};
  for (size_t i = 0; i < fit_texts.size(); ++i) {
    if (!fit_texts[i].empty() && text == fit_texts[i]) {
      return {ZoomRequest::kFit, -1 - int(i), 0};
    }
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string_view rest = SkipBlanks(text.substr(size_t(end - text.data())));
  if (!rest.empty() && rest.front() == '%') rest = SkipBlanks(rest.substr(1));
  if (!rest.empty()) return {};
  if (!std::isfinite(value) || value <= 0 || value > kLargestZoomPercent) return {};
  // A zoom that rounds to nothing would make every view divide by zero.
  const auto numerator = uint32_t(std::lround(value * 10));
  if (numerator == 0) return {};
  return {ZoomRequest::kRatio, 0, numerator};
}

std::string FormatZoomRatio(uint32_t numerator, uint32_t denominator) {
  if (denominator == 0) return {};
  const uint64_t hundred_times = uint64_t(numerator) * 100;
  char buffer[48];
  if (hundred_times % denominator == 0) {
    std::snprintf(buffer, sizeof buffer, "%llu%%",
                  static_cast<unsigned long long>(hundred_times / denominator));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.1f%%", double(hundred_times) / denominator);
  }
  return buffer;
}

bool ZoomTextState::Update(uint32_t numerator, uint32_t denominator) {
  std::string text = FormatZoomRatio(numerator, denominator);
  if (text.empty() || text == text_) return false;
  text_ = std::move(text);
  return true;
}

}  // namespace kestrix
