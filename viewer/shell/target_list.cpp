/*
 * Converts a list of names to and from a checksummed binary image, moves that image between memory
 * and disk, and keeps the list the program holds. Loading runs from path to bytes to
 * ParseTargetFile, which hands over its result as the last step, so a failed load leaves the held
 * list as it was. Saving runs through SerializeTargetFile, and both directions must agree on the
 * layout.
 */
#include "target_list.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "md5_digest.h"
#include "replace_file.h"

namespace kestrix {

namespace {

// {C89614E2-6CDA-4EC2-A0FE-DC3E9A86C4EA} in its stored (little-endian) byte order.
constexpr uint8_t kFormatId[16] = {0xE2, 0x14, 0x96, 0xC8, 0xDA, 0x6C, 0xC2, 0x4E,
                                   0xA0, 0xFE, 0xDC, 0x3E, 0x9A, 0x86, 0xC4, 0xEA};
// No real target list comes near this; a larger file is not read at all.
constexpr std::streamoff kMaxFileSize = 64 << 20;

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

}  // namespace

TargetNames DefaultTargetNames() {
  return {u"Sun", u"Moon", u"Mercury", u"Venus", u"Mars", u"Jupiter", u"Saturn", u"Uranus", u"Neptune", u"Pluto"};
}

// The smallest accepted image is 36 bytes: identifier, a zero count and the digest. One name, Sun,
// makes 46 bytes, with a body of 4 + 4 + 6 = 14.
bool ParseTargetFile(std::span<const uint8_t> bytes, TargetNames* names) {
  if (bytes.size() < 16 + 4 + 16 || std::memcmp(bytes.data(), kFormatId, 16) != 0) return false;
  // The hashed part runs from the count to the stored digest.
  const std::span<const uint8_t> body = bytes.subspan(16, bytes.size() - 32);
  const uint32_t count = ReadU32(body.data());
  size_t at = 4;
  // Each name takes at least its 4-byte length: a count beyond that is a lie.
  if (count > (body.size() - at) / 4) return false;
  TargetNames read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (body.size() - at < 4) return false;
    const uint32_t length = ReadU32(body.data() + at);
    at += 4;
    // Dividing what is left, not doubling length, keeps the test free of 32-bit overflow; with 7
    // bytes left, a length of 3 passes and 4 fails.
    if (length > (body.size() - at) / 2) return false;
    std::u16string name(length, u'\0');
    std::memcpy(name.data(), body.data() + at, size_t(length) * 2);
    at += size_t(length) * 2;
    read.push_back(std::move(name));
  }
  // Bytes left over after the last name make the file invalid, even if the digest matches.
  if (at != body.size()) return false;
  const Md5Digest digest = md5_of(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (std::memcmp(digest.data(), bytes.data() + bytes.size() - 16, 16) != 0) return false;
  *names = std::move(read);
  return true;
}

bool ReadTargetFile(const std::string& path, TargetNames* names) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // A failed tellg gives -1, which would turn into a huge size_t below.
  if (size < 0 || size > kMaxFileSize) return false;
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return false;
  return ParseTargetFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), names);
}

std::string SerializeTargetFile(const TargetNames& names) {
  std::string out(reinterpret_cast<const char*>(kFormatId), 16);
  AppendU32(out, uint32_t(names.size()));
  for (const std::u16string& name : names) {
    AppendU32(out, uint32_t(name.size()));
    // Low byte first: U+0160 is stored as 60 01.
    for (char16_t c : name) {
      out.push_back(char(c & 0xFF));
      out.push_back(char(c >> 8));
    }
  }
  // The digest covers count, lengths and units but not the identifier, matching the body
  // ParseTargetFile hashes.
  const Md5Digest digest = md5_of(std::string_view(out).substr(16));
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return out;
}

bool WriteTargetFile(const std::string& path, const TargetNames& names) {
  return ReplaceFileWith(path, SerializeTargetFile(names));
}

bool TargetList::LoadTargets() { return ReadTargetFile(path_, &names_); }

bool TargetList::SetTargetList(const TargetNames& names) {
  if (names == names_) return false;
  names_ = names;
  WriteTargetFile(path_, names_);
  return true;
}

}  // namespace kestrix
