#include "device/camera_id.h"

#include <charconv>

namespace ostrel {
namespace {

// Reads up to `max_digits` hex digits (at least one); the sscanf "%4hx" of the
// identifier forms.
std::optional<uint16_t> ReadHex(std::string_view& text, size_t max_digits) {
  const std::string_view digits = text.substr(0, max_digits);
  uint16_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end == digits.data()) return std::nullopt;
  text.remove_prefix(size_t(end - digits.data()));
  return value;
}

bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::optional<UsbIdentifier> ParsePathForm(std::string_view text, bool upper) {
  if (!ConsumePrefix(text, upper ? R"(\\?\USB#VID_)" : R"(\\?\usb#vid_)")) return std::nullopt;
  const auto vendor = ReadHex(text, 4);
  if (!vendor || !ConsumePrefix(text, upper ? "&PID_" : "&pid_")) return std::nullopt;
  const auto product = ReadHex(text, 4);
  if (!product || *vendor == 0 || *product == 0) return std::nullopt;
  return UsbIdentifier{UsbIdentifier::Form::Path, *vendor, *product, 0};
}

}  // namespace

std::string StripCamId(std::string_view identifier) {
  constexpr std::string_view kMarkers = "!@$%&*";
  if (!identifier.empty() && kMarkers.find(identifier.front()) != std::string_view::npos)
    identifier.remove_prefix(1);
  return std::string(identifier.substr(0, identifier.find(';')));
}

std::optional<UsbIdentifier> ParseUsbIdentifier(std::string_view bare) {
  if (auto path = ParsePathForm(bare, false)) return path;
  if (auto path = ParsePathForm(bare, true)) return path;

  // Name form: decimal instance, '-', product id.
  uint32_t instance = 0;
  const auto [end, ec] = std::from_chars(bare.data(), bare.data() + bare.size(), instance, 10);
  if (ec != std::errc() || end == bare.data()) return std::nullopt;
  std::string_view rest = bare.substr(size_t(end - bare.data()));
  if (!ConsumePrefix(rest, "-")) return std::nullopt;
  const auto product = ReadHex(rest, 4);
  if (!product) return std::nullopt;
  return UsbIdentifier{UsbIdentifier::Form::Name, kKernelDriverVendorId, *product, instance};
}

bool IsUsbPathIdentifier(std::string_view identifier) {
  return identifier.find(R"(\\?\usb#vid)") != std::string_view::npos ||
         identifier.find(R"(\\?\USB#VID)") != std::string_view::npos;
}

OpenTarget ParseOpenIdentifier(std::string_view identifier) {
  OpenTarget target;
  if (!identifier.empty() && identifier.front() == '$') {
    target.params = "wb=rgb;ae=false";
    identifier.remove_prefix(1);
  } else if (!identifier.empty() && identifier.front() == '@') {
    target.params = "wb=rgb;ae=true";
    identifier.remove_prefix(1);
  } else if (identifier.find(';') == std::string_view::npos) {
    target.params = "wb=temptint;ae=true";
  }
  const size_t tail = identifier.find(';');
  if (tail != std::string_view::npos) {
    target.params += identifier.substr(tail);
    identifier = identifier.substr(0, tail);
  }
  target.id = std::string(identifier);
  return target;
}

}  // namespace ostrel
