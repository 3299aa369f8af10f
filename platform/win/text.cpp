#include "win/text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace win {
namespace {

// Decodes one code point at s[i], advancing i. Ill-formed input yields U+FFFD and
// advances past the maximal ill-formed subpart (Unicode 15, section 3.9, U+FFFD
// substitution of maximal subparts), using the well-formed ranges of Table 3-7.
// `ill_formed` tells a substituted U+FFFD from one that was in the input.
char32_t DecodeUtf8(std::string_view s, size_t& i, bool& ill_formed) {
  ill_formed = false;
  const uint8_t b0 = uint8_t(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int need;
  uint8_t lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;  // no overlong forms
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++i;  // continuation byte without a lead, C0, C1, F5..FF
    ill_formed = true;
    return kReplacementCharacter;
  }
  size_t j = i + 1;
  for (int k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) {
      i = j;
      ill_formed = true;
      return kReplacementCharacter;
    }
    const uint8_t b = uint8_t(s[j]);
    if (b < lo || b > hi) {
      i = j;  // the offending byte starts the next sequence
      ill_formed = true;
      return kReplacementCharacter;
    }
    lo = 0x80;
    hi = 0xBF;
    cp = cp << 6 | (b & 0x3Fu);
  }
  i = j;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The code points of the CP1252 bytes 0x80..0xFF, taken once from glibc's iconv
// (its CP1252 module refuses the five undefined bytes: those stay U+FFFD). One
// table keeps every later conversion thread-safe and free of iconv descriptors.
struct Cp1252Table {
  std::array<char32_t, 128> high{};
  Cp1252Table() {
    high.fill(kReplacementCharacter);
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == iconv_t(-1)) return;  // no gconv module: only ASCII converts
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in[1] = {char(b)};
      char out[8] = {};
      char* inp = in;
      char* outp = out;
      size_t in_left = 1, out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      if (iconv(cd, &inp, &in_left, &outp, &out_left) == size_t(-1)) continue;
      std::string_view utf8(out, sizeof out - out_left);
      size_t i = 0;
      if (utf8.empty()) continue;
      bool ill_formed = false;
      const char32_t cp = DecodeUtf8(utf8, i, ill_formed);
      if (i == utf8.size() && !ill_formed) high[size_t(b - 0x80)] = cp;
    }
    iconv_close(cd);
  }
};

const Cp1252Table& Cp1252() {
  static const Cp1252Table table;
  return table;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  bool ill_formed = false;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i, ill_formed);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      out += char16_t(0xD800 + (v >> 10));
      out += char16_t(0xDC00 + (v & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
        ++i;
      } else {
        cp = kReplacementCharacter;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      cp = kReplacementCharacter;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view utf8) {
  bool ill_formed = false;
  for (size_t i = 0; i < utf8.size();) {
    DecodeUtf8(utf8, i, ill_formed);
    if (ill_formed) return false;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  const Cp1252Table& table = Cp1252();
  std::string out;
  out.reserve(cp1252.size());
  for (char c : cp1252) {
    const uint8_t b = uint8_t(c);
    AppendUtf8(out, b < 0x80 ? char32_t(b) : table.high[b - 0x80u]);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8, bool* used_default) {
  const Cp1252Table& table = Cp1252();
  std::string out;
  out.reserve(utf8.size());
  bool defaulted = false;
  bool ill_formed = false;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = DecodeUtf8(utf8, i, ill_formed);
    if (cp < 0x80) {
      out += char(cp);
      continue;
    }
    // U+FFFD (from the input or from ill-formed bytes) has no CP1252 byte; the
    // undefined bytes' table entries hold it, so it must not be looked up.
    char byte = '?';
    bool found = false;
    for (size_t k = 0; k < table.high.size() && cp != kReplacementCharacter; ++k) {
      if (table.high[k] == cp) {
        byte = char(0x80 + k);
        found = true;
        break;
      }
    }
    defaulted |= !found;
    out += byte;
  }
  if (used_default) *used_default = defaulted;
  return out;
}

std::u16string ReadUtf16Le(std::span<const uint8_t> bytes, bool stop_at_nul) {
  std::u16string out;
  const size_t units = bytes.size() / 2;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (u == 0 && stop_at_nul) break;
    out += u;
  }
  return out;
}

std::vector<uint8_t> WriteUtf16Le(std::u16string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2);
  for (char16_t u : text) {
    out.push_back(uint8_t(u));
    out.push_back(uint8_t(u >> 8));
  }
  return out;
}

size_t WriteUtf16LeField(std::u16string_view text, std::span<uint8_t> field) {
  const size_t capacity = field.size() / 2;  // code units, terminator included
  size_t n = 0;
  if (capacity > 0) {
    n = std::min(text.size(), capacity - 1);
    // Never leave the high half of a surrogate pair without its low half.
    if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  }
  for (size_t i = 0; i < n; ++i) {
    field[2 * i] = uint8_t(text[i]);
    field[2 * i + 1] = uint8_t(text[i] >> 8);
  }
  for (size_t b = 2 * n; b < field.size(); ++b) field[b] = 0;
  return n;
}

char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
  }
  return true;
}

}  // namespace win
