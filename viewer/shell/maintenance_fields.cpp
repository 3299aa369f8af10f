#include "maintenance_fields.h"

#include <charconv>
#include <cstdio>

namespace kestrix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
  return 0;
}

}  // namespace

std::optional<uint16_t> ParseHex16Field(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return uint16_t(0);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF) return std::nullopt;
  return uint16_t(value);
}

std::vector<uint8_t> ParseHexBuffer(std::string_view text, size_t length) {
  text = Trim(text);
  std::vector<uint8_t> bytes(length, 0);
  for (size_t i = 0; i < length && 2 * i < text.size(); ++i) {
    const uint8_t high = HexDigit(text[2 * i]);
    const uint8_t low = 2 * i + 1 < text.size() ? HexDigit(text[2 * i + 1]) : 0;
    bytes[i] = uint8_t(high << 4 | low);
  }
  return bytes;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

std::string HresultLine(int32_t code) {
  if (code == 0) return "HRESULT: OK";
  if (uint32_t(code) == 0x80004005u) return "HRESULT: FAIL";
  char line[32];
  std::snprintf(line, sizeof line, "HRESULT: 0x%08x", uint32_t(code));
  return line;
}

AdOffsetInput ParseAdOffset(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return {AdOffsetInput::kEmpty, kAdOffsetEmpty};
  if (text.size() > 1 && text[0] == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) return {AdOffsetInput::kOutOfRange, 0};
  if (ec != std::errc() || end != text.data() + text.size()) return {AdOffsetInput::kNotANumber, 0};
  if (value < -255 || value > 255) return {AdOffsetInput::kOutOfRange, 0};
  return {AdOffsetInput::kValue, int16_t(value)};
}

}  // namespace kestrix
