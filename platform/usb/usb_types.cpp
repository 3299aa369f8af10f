/*
 * Builds and parses the two textual names of a device, the device path and the kernel-driver name,
 * and compares paths without regard to case. The makers write lower-case hex; the parsers accept
 * either case and write their output arguments only when the whole parse succeeds.
 */
#include "usb/usb_types.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace usb {

std::string MakeDevicePath(uint16_t vendor_id, uint16_t product_id, const std::string& instance) {
  // The fixed part is 26 characters, so it fits; the instance is appended outside the buffer and
  // may be of any length.
  char text[64];
  std::snprintf(text, sizeof text, "\\\\?\\usb#vid_%04x&pid_%04x#", vendor_id, product_id);
  return text + instance;
}

std::string MakeInterfacePath(const std::string& device_path) {
  return device_path + "#" + kDeviceInterfaceClass;
}

std::string MakeKernelName(uint32_t index, uint16_t product_id) {
  char text[32];
  std::snprintf(text, sizeof text, "%u-%04x", index, product_id);
  return text;
}

namespace {

// Reads exactly four hex digits at `text[at]`.
bool Hex4(const std::string& text, size_t at, uint16_t& out) {
  if (text.size() < at + 4) return false;
  uint32_t v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const int c = std::tolower(static_cast<unsigned char>(text[i]));
    if (c >= '0' && c <= '9') {
      v = v * 16 + uint32_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      v = v * 16 + uint32_t(c - 'a' + 10);
    } else {
      return false;
    }
  }
  out = uint16_t(v);
  return true;
}

// Only the text is folded, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
  for (size_t i = 0; prefix[i] != 0; ++i) {
    if (at + i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseDevicePath(const std::string& path, uint16_t& vendor_id, uint16_t& product_id) {
  // "\\?\usb#vid_" is 12 characters, "&pid_" 5.
  if (!StartsWithNoCase(path, 0, "\\\\?\\usb#vid_")) return false;
  uint16_t vid = 0;
  uint16_t pid = 0;
  if (!Hex4(path, 12, vid) || !StartsWithNoCase(path, 16, "&pid_") || !Hex4(path, 21, pid)) {
    return false;
  }
  // Anything may follow the product id, but an id of zero is refused.
  if (vid == 0 || pid == 0) return false;
  vendor_id = vid;
  product_id = pid;
  return true;
}

bool ParseKernelName(const std::string& name, uint32_t& index, uint16_t& product_id) {
  uint32_t i = 0;
  size_t at = 0;
  while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) {
    // Tested before the multiplication: the largest value let through, 268435455, becomes at most
    // 2684354559, which still fits 32 bits.
    if (i > 0x0FFFFFFFu) return false;
    i = i * 10 + uint32_t(name[at] - '0');
    ++at;
  }
  if (at == 0 || at >= name.size() || name[at] != '-') return false;
  // "%04hx" takes up to four hex digits.
  uint32_t pid = 0;
  size_t digits = 0;
  // Stops after four digits or at the first other character and ignores the rest: "0-12345" gives
  // 0x1234, "0-12x" gives 0x12.
  for (++at; at < name.size() && digits < 4; ++at, ++digits) {
    const int c = std::tolower(static_cast<unsigned char>(name[at]));
    if (!std::isxdigit(c)) break;
    pid = pid * 16 + uint32_t(std::isdigit(c) ? c - '0' : c - 'a' + 10);
  }
  if (digits == 0) return false;
  index = i;
  product_id = uint16_t(pid);
  return true;
}

bool SamePath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace usb
