// The parameter text of a camera identifier: "key=value" or "key" items separated
// by ';'. It sets the per-camera switches and chooses the configuration source.
#include <algorithm>
#include <array>
#include <limits>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"

namespace ostrel {
namespace {

// The identifier's parameters have always been cut at this many characters.
constexpr size_t kMaxParamLength = 4095;

constexpr std::array<std::string_view, 4> kSourceKeys = {"eeprom", "ini", "json", "registry"};

// The leading decimal integer of a text, as atoi reads it (0 without digits),
// saturated at the limits of int64.
int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min(kLimit + 1, magnitude * 10 + uint64_t(text[i] - '0'));
  }
  if (negative) return magnitude > kLimit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
  return int64_t(std::min(magnitude, kLimit));
}

bool FlagValue(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return LeadingInteger(text) != 0;
}

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

// Cuts at a character boundary so a multi-byte UTF-8 character is never split.
std::string_view LimitedParams(std::string_view params) {
  if (params.size() <= kMaxParamLength) return params;
  size_t length = kMaxParamLength;
  while (length > 0 && (uint8_t(params[length]) & 0xC0) == 0x80) --length;
  return params.substr(0, length);
}

}  // namespace

void Implcfg::parse(std::string_view params) {
  const std::string_view text = LimitedParams(params);
  for (size_t position = 0;;) {
    const size_t end = text.find(';', position);
    ParseItem(text.substr(position, end - position));
    if (end == std::string_view::npos) break;
    position = end + 1;
  }
}

void Implcfg::ParseItem(std::string_view item) {
  const size_t equals = item.find('=');
  const bool has_value = equals != std::string_view::npos;
  if (has_value && item.find('=', equals + 1) != std::string_view::npos) return;
  const std::string_view key = item.substr(0, equals);
  if (std::find(kSourceKeys.begin(), kSourceKeys.end(), key) != kSourceKeys.end()) {
    source_kind_ = key.front();
    if (has_value) source_arg_ = item.substr(equals + 1);
    OSTREL_TRACE("%s: %c, %s", "parse", source_kind_, source_arg_.c_str());
  } else if (has_value) {
    ParseSwitchItem(key, item.substr(equals + 1));
  }
}

void Implcfg::ParseSwitchItem(std::string_view key, std::string_view value) {
  if (key == "wb") {
    if (value == "temptint") {
      temptint = true;
    } else if (value == "rgb") {
      temptint = false;
    }
    OSTREL_TRACE("%s: temptint = %s", "parse", TrueFalse(temptint));
  } else if (key == "ae") {
    ae = FlagValue(value);
  } else if (key == "god") {
    god = true;
  } else if (key == "disableaf") {
    disableaf = true;
  } else if (key == "usbblocksize") {
    const uint32_t given = uint32_t(LeadingInteger(value));
    if (given >= 10 && given <= 1000) usbblocksize = int32_t(given);
    OSTREL_TRACE("%s: usbblocksize = %u, %u", "parse", uint32_t(usbblocksize), given);
  } else if (key == "cpulatency") {
    cpulatency = int32_t(std::clamp<int64_t>(LeadingInteger(value), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
    OSTREL_TRACE("%s: cpulatency = %d", "parse", cpulatency);
  } else if (key == "gigebusy") {
    gigebusy = FlagValue(value);
    OSTREL_TRACE("%s: gigebusy = %s", "parse", TrueFalse(gigebusy));
  } else if (key == "gigepdrv") {
    gigepdrv = LeadingInteger(value) != 0 ? 1 : 0;
    OSTREL_TRACE("%s: gigepdrv = %d", "parse", gigepdrv);
  }
}

}  // namespace ostrel
