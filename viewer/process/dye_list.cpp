#include "dye_list.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>

#include "win/atomic_file.h"
#include "win/text.h"

namespace {

std::string userCopy, installedCopy;

// What the old readers' scanf and fgets saw, over the text with its line ends made
// plain line feeds.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // fgets: up to and with the line feed, at most `limit` bytes.
  std::string_view Line(size_t limit) {
    const size_t start = pos_;
    while (pos_ < text_.size() && pos_ - start < limit) {
      if (text_[pos_++] == '\n') break;
    }
    return text_.substr(start, pos_ - start);
  }

  // The white space a scanf directive skips.
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] >= '\t' && text_[pos_] <= '\r'))) ++pos_;
  }

  // %d; false when no number starts here. Values beyond int32 saturate.
  bool Int(int32_t& value) {
    SkipSpace();
    size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
    const size_t digits = p;
    int64_t v = 0;
    while (p < text_.size() && text_[p] >= '0' && text_[p] <= '9') {
      v = std::min<int64_t>(v * 10 + (text_[p] - '0'), int64_t(1) << 32);
      ++p;
    }
    if (p == digits) return false;
    pos_ = p;
    v = negative ? -v : v;
    value = int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string PlainLineFeeds(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out.push_back(bytes[i]);
  return out;
}

bool Refused(int32_t wavelength, DyeStopRule rule) {
  return rule == DyeStopRule::kMinusOne ? wavelength == -1 : (wavelength < 300 || wavelength > 800);
}

// The longest prefix of `text` of at most `limit` bytes that ends at a character.
std::string_view CutAtCharacter(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

DyeFile ParseDyeList(std::string_view bytes, DyeStopRule rule) {
  const bool utf8 = win::IsValidUtf8(bytes);
  const auto decode = [utf8](std::string_view raw) {
    if (!utf8) return win::Cp1252ToUtf8(raw);
    // A line cut by its length limit may end inside a character.
    while (!win::IsValidUtf8(raw)) raw.remove_suffix(1);
    return std::string(raw);
  };
  const std::string text = PlainLineFeeds(bytes);
  DyeFile file;
  file.opened = true;
  Cursor in(text);
  std::string_view header = in.Line(499);
  if (!header.empty() && header.back() == '\n') header.remove_suffix(1);
  file.header = decode(header);
  for (;;) {
    int32_t v[5];
    int read = 0;
    while (read < 5 && in.Int(v[read])) ++read;
    if (read < 5) break;
    const int32_t emission = v[0], excitation = v[1];
    if (Refused(emission, rule) || Refused(excitation, rule) || v[2] == -1 || v[3] == -1 || v[4] == -1) break;
    in.SkipSpace();
    std::string_view name = in.Line(199);
    // Only a line feed is taken off: a name at the end of a file without one keeps
    // every character.
    if (!name.empty() && name.back() == '\n') name.remove_suffix(1);
    DyeEntry entry;
    entry.record.emission = emission;
    entry.record.excitation = excitation;
    entry.record.colour = uint32_t(v[2] & 0xFF) | uint32_t(v[3] & 0xFF) << 8 | uint32_t(v[4] & 0xFF) << 16;
    entry.name = decode(name);
    file.entries.push_back(std::move(entry));
  }
  return file;
}

DyeFile ReadDyeListFile(const std::string& path, DyeStopRule rule) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // A dye list is a few kilobytes; a huge file is read only as far as a list can go.
  constexpr std::streamoff kLimit = 16 << 20;
  in.seekg(0, std::ios::end);
  const std::streamoff size = std::min<std::streamoff>(std::max<std::streamoff>(in.tellg(), 0), kLimit);
  in.seekg(0);
  std::string bytes(size_t(size), '\0');
  in.read(bytes.data(), size);
  bytes.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return ParseDyeList(bytes, rule);
}

DyeFile ReadDyeList(DyeStopRule rule) {
  DyeFile file = ReadDyeListFile(userCopy, rule);
  return file.opened ? file : ReadDyeListFile(installedCopy, rule);
}

std::string FormatDyeList(std::string_view header, const std::vector<DyeEntry>& entries) {
  std::string out(header.empty() ? kDefaultDyeHeader : header);
  out += "\r\n";
  for (const DyeEntry& e : entries) {
    const uint32_t c = e.record.colour;
    for (const int32_t n : {e.record.emission, e.record.excitation, int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF),
                            int32_t((c >> 16) & 0xFF)}) {
      out += std::to_string(n);
      out += '\t';
    }
    out += CutAtCharacter(e.name, kMaxDyeNameBytes);
    out += "\r\n";
  }
  out += "-1\t-1\t-1\t-1\t-1";
  return out;
}

bool WriteDyeListFile(const std::string& path, std::string_view header, const std::vector<DyeEntry>& entries) {
  if (path.empty()) return false;
  const std::string text = FormatDyeList(header, entries);
  return bool(win::WriteFileAtomically(path, text.data(), text.size()));
}

void SetDyeListFiles(std::string user, std::string installed) {
  userCopy = std::move(user);
  installedCopy = std::move(installed);
}
const std::string& DyeListUserFile() { return userCopy; }
const std::string& DyeListInstalledFile() { return installedCopy; }

void LoadDyeNames(DyeNameMap& names) {
  for (DyeEntry& e : ReadDyeList(DyeStopRule::kWavelengthRange).entries)
    if (!e.name.empty()) names.emplace(e.record.colour, std::move(e.name));
}
