/*
 * Checks the stored form of the raw header layout and the profile values around it. Expected
 * blocks are put together from literal text and OpenSSL's digest, so the JSON form and the MD5 are
 * compared with something other than the code under test. Profiles live in memory and start empty,
 * so no test sees another's values.
 */
#include "imaging/raw_save_options.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "profile_store.h"

namespace kestrix {
namespace {

using Bytes = std::vector<uint8_t>;

// A stored block made with OpenSSL's MD5, independent of the program's digest.
Bytes Block(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr), 1);
  Bytes out(digest, digest + length);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// One element as dump(4) writes it inside an array: braces indented by 4, members by 8. No comma
// or line end follows, so the caller joins the elements.
std::string Element(int bytes, const char* name) {
  return "    {\n        \"b\": " + std::to_string(bytes) + ",\n        \"e\": \"" + name +
         "\"\n    }";
}

TEST(RawLayout, DefaultLayoutIsStoredAsIndentedJsonBehindItsMd5) {
  const std::string expected = "[\n" + Element(0, "Width") + ",\n" + Element(0, "Height") + ",\n" +
                               Element(0, "Bayer") + ",\n" + Element(0, "Bitdepth") + ",\n" +
                               Element(0, "ExpoTime") + ",\n" + Element(0, "ExpoGain") + "\n]";
  EXPECT_EQ(SerializeRawLayout(DefaultRawLayout()), Block(expected));
}

TEST(RawLayout, ALayoutComesBackInItsOrderWithItsCounts) {
  // The kinds are out of order and the counts mixed, so a result sorted by kind or filled with
  // defaults would fail.
  const RawLayout layout = {{{3, 1}, {0, 4}, {2, 4}, {1, 2}, {5, 0}, {4, 4}}};
  const Bytes block = SerializeRawLayout(layout);
  const std::vector<RawHeaderEntry> back = ParseRawLayout(block.data(), block.size());
  EXPECT_EQ(back, std::vector<RawHeaderEntry>(layout.begin(), layout.end()));

  MemoryProfileStore profile;
  // Zero padding 0 and byte order 1 are both the opposite of the defaults, so a value that was not
  // stored would show.
  RawSaveOptions options{0, 1, layout};
  StoreRawSaveOptions(options, true, profile);
  const RawSaveOptions loaded = LoadRawSaveOptions(profile);
  EXPECT_EQ(loaded.layout, layout);
  EXPECT_EQ(loaded.byteOrder, 1);
  EXPECT_EQ(loaded.zeroPadding, 0);
}

TEST(RawLayout, DamagedOrForeignBlocksGiveTheDefaultLayout) {
  Bytes changed = SerializeRawLayout({{{0, 2}, {1, 2}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}});
  // Byte 40 is character 24 of the text, the first space of the indentation before "e". A tab
  // there is still valid JSON, so only the digest can refuse the block.
  changed[40] = changed[40] == ' ' ? '\t' : ' ';  // one character of the text, digest kept
  const std::string five = "[" + Element(2, "Width") + "," + Element(2, "Height") + "," +
                           Element(0, "Bayer") + "," + Element(0, "Bitdepth") + "," +
                           Element(0, "ExpoTime") + "]";
  struct Case {
    const char* what;
    Bytes block;
    bool parses;  // ParseRawLayout gives entries (but not six)
  };
  // Cases built with Block carry a matching digest and so test the checks behind it. Five elements
  // do parse, but their number keeps them out of the options; an empty text matches its digest and
  // fails as JSON.
  const Case cases[] = {
      {"one character changed", changed, false},
      {"five elements", Block(five), true},
      {"not JSON", Block("[{\"b\": 2, \"e\": \"Width\"}"), false},
      {"not an array", Block("{\"b\": 2, \"e\": \"Width\"}"), false},
      {"count is a text", Block("[{\"b\": \"2\", \"e\": \"Width\"}]"), false},
      {"count negative", Block("[{\"b\": -2, \"e\": \"Width\"}]"), false},
      {"name missing", Block("[{\"b\": 2}]"), false},
      {"element not an object", Block("[2]"), false},
      {"digest only", Block(""), false},
      {"shorter than a digest", Bytes(10, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!ParseRawLayout(c.block.data(), c.block.size()).empty(), c.parses) << c.what;
    MemoryProfileStore profile;
    profile.WriteProfileBinary("Settings", "traw", c.block);
    EXPECT_EQ(LoadRawSaveOptions(profile).layout, DefaultRawLayout()) << c.what;
  }
}

TEST(RawLayout, AnUnknownNameReadsAsWidth) {
  // "Exposure" is not in the name table and becomes kind 0. The second element has its members
  // swapped, as their order must not matter.
  const Bytes block = Block("[{\"b\": 4, \"e\": \"Exposure\"}, {\"e\": \"Bayer\", \"b\": 4}]");
  const std::vector<RawHeaderEntry> entries = ParseRawLayout(block.data(), block.size());
  EXPECT_EQ(entries, (std::vector<RawHeaderEntry>{{0, 4}, {2, 4}}));
}

TEST(RawSaveOptionsProfile, NumbersAreClampedAndMissingOnesDefault) {
  MemoryProfileStore empty;
  const RawSaveOptions defaults = LoadRawSaveOptions(empty);
  EXPECT_EQ(defaults.byteOrder, 0);
  EXPECT_EQ(defaults.zeroPadding, 1);
  EXPECT_EQ(defaults.layout, DefaultRawLayout());

  MemoryProfileStore profile;
  // Out of range on either side: 7 comes down to 1 and -3 goes up to 0, neither of which is the
  // default.
  profile.WriteProfileInt("Settings", "RawByteOrder", 7);
  profile.WriteProfileInt("Settings", "RawStretch", -3);
  const RawSaveOptions clamped = LoadRawSaveOptions(profile);
  EXPECT_EQ(clamped.byteOrder, 1);
  EXPECT_EQ(clamped.zeroPadding, 0);
}

TEST(RawHeaderKinds, ByteCountsAllowedPerKind) {
  struct Case {
    uint8_t kind;
    std::vector<int> allowed;
  };
  const Case cases[] = {{0, {0, 2, 4}},    {1, {0, 2, 4}}, {2, {0, 4}},
                        {3, {0, 1, 2, 4}}, {4, {0, 4}},    {5, {0, 2, 4}}};
  for (const Case& c : cases) {
    std::vector<int> allowed;
    // Runs through the whole byte range, so counts of 8 and above, beyond the bits of the mask,
    // are covered too.
    for (int bytes = 0; bytes <= 255; ++bytes) {
      if (RawHeaderAllows(c.kind, uint8_t(bytes))) allowed.push_back(bytes);
    }
    EXPECT_EQ(allowed, c.allowed) << "kind " << int(c.kind);
  }
}

TEST(CaptureEngineValues, AMissingOrNonIntegerValueReadsAsOne) {
  MemoryProfileStore profile;
  EXPECT_EQ(ReadCaptureEngineDword(profile, "SerByteOrder"), 1);
  // The "0" is stored as a string, not an integer, so the fallback of 1 applies.
  profile.WriteProfileString("vgrab", "SerByteOrder", "0");
  EXPECT_EQ(ReadCaptureEngineDword(profile, "SerByteOrder"), 1);
  // 0 differs from the fallback, so reading it back shows that the value was stored.
  ASSERT_TRUE(WriteCaptureEngineDword(profile, "SerStretch", 0));
  EXPECT_EQ(ReadCaptureEngineDword(profile, "SerStretch"), 0);
}

}  // namespace
}  // namespace kestrix
