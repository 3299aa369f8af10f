#include "device/accessory/firmware_package.h"

#include <fcntl.h>
#include <md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "device/accessory/firmware_constants.h"

namespace ostrel::accessory {
namespace {

namespace fw = firmware;

std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? char(x - 32) : x) == (y >= 'a' && y <= 'z' ? char(y - 32) : y);
         });
}

// Digits only; an empty token reads as 0; a value beyond 32 bits does not parse.
std::optional<uint32_t> ParseNumber(std::string_view token) {
  uint64_t value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10u + uint64_t(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return uint32_t(value);
}

// "a.b[.c[.d]]" with between `min_parts` and `max_parts` non-empty numbers; the parts not
// given stay 0.
bool ParseVersion(std::string_view token, size_t min_parts, size_t max_parts, uint32_t* out) {
  const std::vector<std::string_view> parts = Split(token, ".");
  if (parts.size() < min_parts || parts.size() > max_parts) return false;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::optional<uint32_t> v = parts[k].empty() ? std::nullopt : ParseNumber(parts[k]);
    if (!v) return false;
    out[k] = *v;
  }
  for (size_t k = parts.size(); k < max_parts; ++k) out[k] = 0;
  return true;
}

enum class Line { Ignored, Accepted, Section, Failed, Outside };

// Offset and length of a section line; the section check is done in 64 bits so that a
// huge offset cannot wrap around and pass.
Line ParseSection(std::string_view offset_token, std::string_view length_token, size_t body_length,
                  uint32_t& offset, uint32_t& length) {
  const std::optional<uint32_t> o = ParseNumber(offset_token);
  const std::optional<uint32_t> l = ParseNumber(length_token);
  if (!o || !l) return Line::Failed;
  if (uint64_t(*o) + uint64_t(*l) + fw::kSectionBase > uint64_t(body_length)) return Line::Outside;
  offset = *o;
  length = *l;
  return Line::Section;
}

Line ParseLine(FirmwarePackage& p, const std::vector<std::string_view>& t, size_t body_length) {
  const std::string_view name = t[0];
  const size_t args = t.size() - 1;
  struct Flag {
    std::string_view name;
    uint8_t FirmwarePackage::*field;
  };
  static constexpr std::array<Flag, 4> kFlags{{{"MPFSPI", &FirmwarePackage::mpfspi},
                                               {"SPI", &FirmwarePackage::spi},
                                               {"GIGE", &FirmwarePackage::gige},
                                               {"IIC", &FirmwarePackage::iic}}};
  for (const Flag& flag : kFlags) {
    if (!EqualNoCase(name, flag.name)) continue;
    if (args < 1) return Line::Failed;
    p.*flag.field = t[1] == "1" ? 1 : 0;
    return Line::Ignored;
  }
  if (EqualNoCase(name, "HARDWARE")) {
    if (args < 2 || !ParseVersion(t[1], 2, 2, &p.hardware[0]) || !ParseVersion(t[2], 2, 2, &p.hardware[2]))
      return Line::Failed;
    return Line::Ignored;
  }
  if (EqualNoCase(name, "MODEL")) {
    if (args < 1) return Line::Failed;
    p.models.assign(t.begin() + 1, t.end());
    return Line::Accepted;
  }
  if (EqualNoCase(name, "FIRMWARE")) {
    if (args != 3 || !ParseVersion(t[1], 3, 4, p.firmware_version)) return Line::Failed;
    return ParseSection(t[2], t[3], body_length, p.firmware_offset, p.firmware_length);
  }
  if (EqualNoCase(name, "FPGA")) {
    if (args != 3 || !ParseVersion(t[1], 2, 2, p.fpga_version)) return Line::Failed;
    return ParseSection(t[2], t[3], body_length, p.fpga_offset, p.fpga_length);
  }
  if (EqualNoCase(name, "SENSOR")) {
    if (args != 2) return Line::Failed;
    return ParseSection(t[1], t[2], body_length, p.sensor_offset, p.sensor_length);
  }
  return Line::Ignored;
}

}  // namespace

std::span<const uint8_t> FirmwarePackage::Section(uint32_t offset, uint32_t length) const {
  const uint64_t start = fw::kSectionBase + uint64_t(offset);
  if (length == 0 || start + length > body.size()) return {};
  return std::span<const uint8_t>(body).subspan(size_t(start), length);
}

size_t descramble_firmware(uint8_t* buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) buffer[i] ^= fw::ScrambleKey(i);
  return length;
}

bool ParsePackageHeader(FirmwarePackage& package, std::string_view text, size_t body_length) {
  const std::vector<std::string_view> lines = Split(text, "\n");
  if (lines.size() < 2) return false;
  int accepted = 0;
  for (const std::string_view line : lines) {
    const Line result = ParseLine(package, Split(line, ": \t"), body_length);
    if (result == Line::Outside) return false;
    if (result == Line::Failed) break;
    if (result != Line::Ignored) ++accepted;
  }
  return accepted >= 2;
}

bool LoadFirmwarePackageBytes(std::span<const uint8_t> file, FirmwarePackage& package) {
  package = FirmwarePackage{};
  if (file.size() < fw::kMinimumFileLength) return false;
  const std::span<const uint8_t> body = file.subspan(fw::kDigestLength);
  std::array<uint8_t, MD5_DIGEST_LENGTH> digest{};
  MD5_CTX md5;
  MD5Init(&md5);
  MD5Update(&md5, body.data(), body.size());
  MD5Final(digest.data(), &md5);
  if (!std::equal(digest.begin(), digest.end(), file.begin())) return false;
  package.body.assign(body.begin(), body.end());
  descramble_firmware(package.body.data(), package.body.size());
  const auto zero = std::find(package.body.begin(), package.body.end(), uint8_t(0));
  if (zero == package.body.end()) return false;
  const std::string_view text(reinterpret_cast<const char*>(package.body.data()),
                              size_t(zero - package.body.begin()));
  return ParsePackageHeader(package, text, package.body.size());
}

bool LoadFirmwarePackage(const std::string& path, FirmwarePackage& package) {
  package = FirmwarePackage{};
  // Non-blocking: a FIFO or device must not hold the open up; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Only a regular file of a size a package can have: a device (/dev/zero), a FIFO or a
  // huge file is refused before anything is read or allocated.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size < off_t(fw::kMinimumFileLength) || uint64_t(st.st_size) > fw::kMaximumFileLength) return false;
  std::vector<uint8_t> file(size_t(st.st_size));
  size_t got = 0;
  // At most the size seen: a file that grows while it is read is cut there, one that
  // shrinks is a short read and fails.
  while (got < file.size()) {
    const ssize_t n = ::read(fd, file.data() + got, file.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return LoadFirmwarePackageBytes(file, package);
}

bool MatchPackageModel(std::string_view camera_model_name, const FirmwarePackage& package) {
  std::string reduced(camera_model_name);
  for (const std::string_view cut : {std::string_view(" "), std::string_view("(USB2.0)"), std::string_view("(USB3.0)")}) {
    const size_t at = reduced.find(cut);
    if (at != std::string::npos) reduced.erase(at, cut.size());
  }
  return std::any_of(package.models.begin(), package.models.end(),
                     [&](const std::string& name) { return name == "*" || name == reduced; });
}

bool HardwareVersionAccepted(const FirmwarePackage& package, std::string_view hardware_version) {
  const uint32_t* range = package.hardware;
  if (std::all_of(range, range + 4, [](uint32_t v) { return v == 0; })) return true;
  // The camera's text may carry more after "major.minor" (as a scanf read would allow).
  uint32_t version[2] = {};
  const size_t dot = hardware_version.find('.');
  if (dot == std::string_view::npos) return false;
  size_t end = dot + 1;
  while (end < hardware_version.size() && hardware_version[end] >= '0' && hardware_version[end] <= '9') ++end;
  if (!ParseVersion(hardware_version.substr(0, end), 2, 2, version)) return false;
  const auto key = [](uint32_t major, uint32_t minor) { return (uint64_t(major) << 32) | minor; };
  const uint64_t v = key(version[0], version[1]);
  return v >= key(range[0], range[1]) && v <= key(range[2], range[3]);
}

}  // namespace ostrel::accessory
