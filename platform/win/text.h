// Text conversion between the encodings the Windows design stores and the UTF-8
// that Ostrel keeps in memory.
//
// - UTF-8 <-> UTF-16 (std::u16string of char16_t): stored wide text.
// - UTF-8 <-> CP1252: Windows "ANSI code page" text, decoded with glibc's iconv.
// - UTF-16LE byte buffers: little-endian whatever the host.
//
// No conversion fails or has undefined behaviour on bad input. Ill-formed UTF-8
// decodes each maximal ill-formed subpart to one U+FFFD (the Unicode recommended
// practice, as Windows and the WHATWG decoder do); an unpaired UTF-16 surrogate
// becomes one U+FFFD; the five bytes CP1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) decode to U+FFFD; a character CP1252 cannot hold encodes as '?',
// WideCharToMultiByte's default character.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when `utf8` is well-formed UTF-8 (no surrogates, no overlong forms, nothing
// above U+10FFFF).
bool IsValidUtf8(std::string_view utf8);

// Windows-1252 bytes to UTF-8.
std::string Cp1252ToUtf8(std::string_view cp1252);
// UTF-8 to Windows-1252. Characters without a CP1252 byte (and ill-formed input)
// become '?'; `used_default`, when given, tells whether that happened.
std::string Utf8ToCp1252(std::string_view utf8, bool* used_default = nullptr);

// UTF-16LE bytes to code units. An odd last byte is ignored; with `stop_at_nul`
// the text ends at the first U+0000 (fixed-size wide fields of records).
std::u16string ReadUtf16Le(std::span<const uint8_t> bytes, bool stop_at_nul = true);
// Code units to UTF-16LE bytes, without a terminator.
std::vector<uint8_t> WriteUtf16Le(std::u16string_view text);
// Fills a fixed-size wide field (e.g. WCHAR name[64] of a stored record): as many
// whole code units as fit before a terminating U+0000 (a surrogate pair is never
// split), then zeros to the end of the field. Answers the code units written,
// without the terminator; a field of fewer than 2 bytes is only zero-filled.
size_t WriteUtf16LeField(std::u16string_view text, std::span<uint8_t> field);

// UTF-16LE bytes <-> UTF-8 in one step.
inline std::string Utf16LeToUtf8(std::span<const uint8_t> bytes, bool stop_at_nul = true) {
  return Utf16ToUtf8(ReadUtf16Le(bytes, stop_at_nul));
}
inline std::vector<uint8_t> Utf8ToUtf16Le(std::string_view utf8) {
  return WriteUtf16Le(Utf8ToUtf16(utf8));
}

// ASCII-only case folding, as Windows compares registry and file names.
char AsciiToLower(char c);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace win
