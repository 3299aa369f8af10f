#include "capture/sequencer_presets.h"

#include <gtest/gtest.h>

#include <string_view>

#include "foundation/profile_store.h"
#include "md5_digest.h"

namespace kestrix {
namespace {

std::vector<SequencerPreset> TwoPresets() {
  return {
      {QString::fromUtf8("Night & day \u00e9"), {{0, 0, 250}, {10000, 100, 0}, {0, 200, 1750}}},
      {QStringLiteral("flat"), {{0, 0, 0}}},
  };
}

// Writes the digest a value of that body would carry, so a test can alter the
// body and still pass the digest check.
void Reseal(std::vector<uint8_t>& bytes) {
  const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 32, bytes.size() - 32));
  std::copy(d.begin(), d.end(), bytes.begin() + 16);
}

void PutU32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(SequencerPresets, RoundTripKeepsNamesAndRows) {
  const std::vector<uint8_t> bytes = SerializeSequencerPresets(TwoPresets());
  // Identifier in binary order, then the digest, the count and the first name length.
  EXPECT_EQ(bytes[0], 0xb0);
  EXPECT_EQ(bytes[15], 0x61);
  EXPECT_EQ(bytes[32], 2);
  EXPECT_EQ(bytes[36], 13);
  EXPECT_EQ(bytes.size(), 36u + (4 + 26 + 4 + 36) + (4 + 8 + 4 + 12));
  EXPECT_EQ(ParseSequencerPresets(bytes.data(), bytes.size()), TwoPresets());
}

TEST(SequencerPresets, AnyChangedByteGivesNoPresets) {
  const std::vector<uint8_t> good = SerializeSequencerPresets(TwoPresets());
  for (size_t offset : {size_t(0), size_t(15), size_t(20), size_t(32), size_t(40), good.size() - 1}) {
    std::vector<uint8_t> bytes = good;
    bytes[offset] ^= 0x01;
    EXPECT_TRUE(ParseSequencerPresets(bytes.data(), bytes.size()).empty()) << "byte " << offset;
  }
  EXPECT_TRUE(ParseSequencerPresets(good.data(), 35).empty());
  EXPECT_TRUE(ParseSequencerPresets(nullptr, 0).empty());
}

TEST(SequencerPresets, CountsAreBoundedByTheBytesThatRemain) {
  // 36 bytes with count 0: a valid, empty list.
  std::vector<uint8_t> empty = SerializeSequencerPresets({});
  ASSERT_EQ(empty.size(), 36u);
  EXPECT_TRUE(ParseSequencerPresets(empty.data(), empty.size()).empty());

  // A preset count the bytes cannot hold is not a list of ours.
  std::vector<uint8_t> bytes = SerializeSequencerPresets(TwoPresets());
  PutU32At(bytes, 32, 1000);
  Reseal(bytes);
  EXPECT_TRUE(ParseSequencerPresets(bytes.data(), bytes.size()).empty());

  // A row count running past the end stops the reading: the second preset
  // keeps its name and no rows.
  bytes = SerializeSequencerPresets(TwoPresets());
  const size_t secondRows = 36 + (4 + 26 + 4 + 36) + 4 + 8;
  PutU32At(bytes, secondRows, 0x40000000);
  Reseal(bytes);
  std::vector<SequencerPreset> read = ParseSequencerPresets(bytes.data(), bytes.size());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], TwoPresets()[0]);
  EXPECT_EQ(read[1].name, QStringLiteral("flat"));
  EXPECT_TRUE(read[1].rows.empty());

  // A name running past the end leaves that preset empty.
  bytes = SerializeSequencerPresets(TwoPresets());
  PutU32At(bytes, 36, 0xFFFFFFFF);
  Reseal(bytes);
  read = ParseSequencerPresets(bytes.data(), bytes.size());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], SequencerPreset{});
  EXPECT_EQ(read[1], SequencerPreset{});
}

TEST(SequencerPresets, LoadReplacesTheListOnlyWithAValidValue) {
  MemoryProfileStore profile;
  std::vector<SequencerPreset> list = {{QStringLiteral("kept"), {}}};
  EXPECT_FALSE(LoadSequencerPresets(profile, &list));

  std::vector<uint8_t> damaged = SerializeSequencerPresets(TwoPresets());
  damaged.back() ^= 0xFF;
  profile.WriteProfileBinary("Sequencer", "save", damaged);
  EXPECT_FALSE(LoadSequencerPresets(profile, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, QStringLiteral("kept"));

  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets(TwoPresets()));
  EXPECT_TRUE(LoadSequencerPresets(profile, &list));
  EXPECT_EQ(list, TwoPresets());
  // A valid empty list empties it.
  profile.WriteProfileBinary("Sequencer", "save", SerializeSequencerPresets({}));
  EXPECT_TRUE(LoadSequencerPresets(profile, &list));
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace kestrix
