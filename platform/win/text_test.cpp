#include "win/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(Utf8Utf16, ConvertsBasicPlaneText) {
  EXPECT_EQ(win::Utf8ToUtf16("Kestrix \xC3\xA9\xE2\x82\xAC"), u"Kestrix \u00E9\u20AC");
  EXPECT_EQ(win::Utf16ToUtf8(u"Kestrix \u00E9\u20AC"), "Kestrix \xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(win::Utf8ToUtf16(""), u"");
  EXPECT_EQ(win::Utf8ToUtf16("a\0b"s), u"a\0b"s);  // embedded NUL is kept
}

TEST(Utf8Utf16, EncodesSupplementaryCharactersAsSurrogatePairs) {
  // U+1F600 and U+10FFFF, the last code point.
  const std::string utf8 = "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
  const std::u16string utf16 = {0xD83D, 0xDE00, 0xDBFF, 0xDFFF};
  EXPECT_EQ(win::Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(win::Utf16ToUtf8(utf16), utf8);
}

TEST(Utf8Utf16, ReplacesUnpairedSurrogates) {
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string{0xDE00, u'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string{0xD83D, u'a', 0xDE00}),
            "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
  // A high surrogate followed by another high one: both are unpaired... until the
  // second finds its low half.
  EXPECT_EQ(win::Utf16ToUtf8(std::u16string{0xD83D, 0xD83D, 0xDE00}),
            "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

struct InvalidUtf8Case {
  std::string input;
  std::u16string expected;
};

TEST(Utf8Utf16, ReplacesEachMaximalIllFormedSubpart) {
  const char16_t R = 0xFFFD;
  const std::vector<InvalidUtf8Case> cases = {
      {"\x80", {R}},                              // lone continuation byte
      {"\xC0\xAF", {R, R}},                       // C0 is never valid
      {"\xE0\x80\xAF", {R, R, R}},                // overlong 3-byte form
      {"\xED\xA0\x80", {R, R, R}},                // encoded surrogate U+D800
      {"\xF4\x90\x80\x80", {R, R, R, R}},         // above U+10FFFF
      {"\xF5\x80", {R, R}},                       // F5 is never valid
      {"\xE2\x82", {R}},                          // truncated: one replacement
      {"\xE2\x82" "a", {R, u'a'}},                // truncated before ASCII
      {"\xF0\x9F\x98", {R}},                      // truncated 4-byte form
      {"a\xFF" "b", {u'a', R, u'b'}},
      {"\xE2\x28\xA1", {R, u'(', R}},             // bad second byte starts over
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::Utf8ToUtf16(c.input), c.expected) << testing::PrintToString(c.input);
    EXPECT_FALSE(win::IsValidUtf8(c.input)) << testing::PrintToString(c.input);
  }
}

TEST(Utf8Utf16, IsValidUtf8AcceptsWellFormedTextIncludingU_FFFD) {
  EXPECT_TRUE(win::IsValidUtf8(""));
  EXPECT_TRUE(win::IsValidUtf8("plain"));
  EXPECT_TRUE(win::IsValidUtf8("\xEF\xBF\xBD"));
  EXPECT_TRUE(win::IsValidUtf8("\xF0\x9F\x98\x80"));
}

TEST(Cp1252, DecodesTheWindowsRange0x80To0x9F) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  };
  // Every byte of 0x80..0x9F; the five CP1252 leaves undefined decode to U+FFFD.
  const Case cases[] = {
      {0x80, 0x20AC}, {0x81, 0xFFFD}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
      {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
      {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0xFFFD}, {0x8E, 0x017D},
      {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
      {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
      {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0xFFFD},
      {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  for (const Case& c : cases) {
    const std::u16string utf16 = win::Utf8ToUtf16(win::Cp1252ToUtf8(std::string(1, char(c.byte))));
    ASSERT_EQ(utf16.size(), 1u) << int(c.byte);
    EXPECT_EQ(char32_t(utf16[0]), c.cp) << std::hex << int(c.byte);
  }
}

TEST(Cp1252, DecodesAsciiAndLatin1Range) {
  EXPECT_EQ(win::Cp1252ToUtf8("Caf\xE9 \xA9 \xFF"), "Caf\xC3\xA9 \xC2\xA9 \xC3\xBF");
  EXPECT_EQ(win::Cp1252ToUtf8("a\0b"s), "a\0b"s);
}

TEST(Cp1252, EncodesAndRoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const std::string one(1, char(b));
    bool used_default = true;
    EXPECT_EQ(win::Utf8ToCp1252(win::Cp1252ToUtf8(one), &used_default), one) << b;
    EXPECT_FALSE(used_default) << b;
  }
}

TEST(Cp1252, UsesQuestionMarkForWhatItCannotHold) {
  bool used_default = false;
  EXPECT_EQ(win::Utf8ToCp1252("\xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80", &used_default),
            "\x80 ? ?");
  EXPECT_TRUE(used_default);
  EXPECT_EQ(win::Utf8ToCp1252("\xC3\x28"), "?(");          // ill-formed UTF-8
  EXPECT_EQ(win::Utf8ToCp1252("\xEF\xBF\xBD"), "?");       // U+FFFD itself
  EXPECT_EQ(win::Utf8ToCp1252("\xC2\x81"), "?");           // U+0081 has no byte
}

TEST(Utf16Le, ReadsLittleEndianWhateverTheHost) {
  const std::vector<uint8_t> bytes = {'H', 0, 'i', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
  EXPECT_EQ(win::ReadUtf16Le(bytes), (std::u16string{u'H', u'i', 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(win::Utf16LeToUtf8(bytes), "Hi\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf16Le, StopsAtNulOnlyWhenAsked) {
  const std::vector<uint8_t> field = {'a', 0, 0, 0, 'b', 0, 'c'};  // odd last byte
  EXPECT_EQ(win::ReadUtf16Le(field), u"a");
  EXPECT_EQ(win::ReadUtf16Le(field, false), (std::u16string{u'a', 0, u'b'}));
}

TEST(Utf16Le, WritesLittleEndianBytes) {
  EXPECT_EQ(win::WriteUtf16Le(u"A\u20AC"), (std::vector<uint8_t>{'A', 0, 0xAC, 0x20}));
  EXPECT_EQ(win::Utf8ToUtf16Le("\xF0\x9F\x98\x80"),
            (std::vector<uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
}

TEST(Utf16Le, FillsFixedFieldsWithTerminatorAndZeros) {
  std::vector<uint8_t> field(8, 0xEE);  // room for 3 units and the terminator
  EXPECT_EQ(win::WriteUtf16LeField(u"ab", field), 2u);
  EXPECT_EQ(field, (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0, 0, 0}));

  std::fill(field.begin(), field.end(), 0xEE);
  EXPECT_EQ(win::WriteUtf16LeField(u"abcdef", field), 3u);
  EXPECT_EQ(field, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));

  // A surrogate pair that does not fit whole is left out whole.
  std::fill(field.begin(), field.end(), 0xEE);
  const std::u16string pair_at_end = {u'a', u'b', 0xD83D, 0xDE00};
  EXPECT_EQ(win::WriteUtf16LeField(pair_at_end, field), 2u);
  EXPECT_EQ(field, (std::vector<uint8_t>{'a', 0, 'b', 0, 0, 0, 0, 0}));

  std::vector<uint8_t> tiny(1, 0xEE);
  EXPECT_EQ(win::WriteUtf16LeField(u"x", tiny), 0u);
  EXPECT_EQ(tiny[0], 0);
}

TEST(AsciiCase, ComparesOnlyAsciiLettersWithoutCase) {
  EXPECT_TRUE(win::EqualsIgnoreAsciiCase("Software\\Halvane", "SOFTWARE\\halvane"));
  EXPECT_FALSE(win::EqualsIgnoreAsciiCase("\xC3\xA9", "\xC3\x89"));  // é vs É stay distinct
  EXPECT_FALSE(win::EqualsIgnoreAsciiCase("ab", "abc"));
}

}  // namespace
