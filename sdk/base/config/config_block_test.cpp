/*
 * Tests the configuration block through Implcfg and a storage held in memory, with a few direct
 * calls to the block functions. One table damages a good block or its storage and expects defaults
 * after loading; another sets up writes that must be refused and counts how many reached the
 * storage. The remaining tests cover exact layout, the length limits and round trips.
 */
#include "base/config/config_block.h"

#include <functional>
#include <random>

#include "base/config/config_test_support.h"
#include "base/config/implcfg.h"

namespace ostrel {
namespace {

using testing::ConfigTest;
using testing::FakeStorage;
using Bytes = std::vector<uint8_t>;

// The array includes the terminating NUL, so sizeof is 24 while the text has 23 bytes; the length
// cases below depend on that difference.
constexpr char kText[] = "AutoExposureTarget=200\n";

Bytes GoodBlock() { return *BuildCfgBlock(kText); }

void StoreLe32(Bytes& block, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[offset + i] = uint8_t(value >> (8 * i));
}

uint32_t LoadLe32(const Bytes& bytes, size_t offset) {
  return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
         uint32_t(bytes[offset + 3]) << 24;
}

// ---------------------------------------------------------------- reading the block

struct LoadCase {
  // Also the suffix of the generated test name, so it must be unique and made of letters, digits
  // or underscores.
  const char* name;
  const char* params;
  uint32_t address;  // where the block is put
  // Runs before the block is stored, so it can change the block's bytes or the way the storage
  // answers.
  std::function<void(Bytes& block, FakeStorage& storage)> damage;
  int expected_target;  // "AutoExposureTarget" after init_eeprom (120: defaults)
};

// Limits are set just beside the valid value. A read limit of 11 is one byte short of the 12-byte
// header, while 20 lets the header through and cuts the body. At 4080 only 16 of the 4096 bytes
// remain, room for the header and 4 body bytes. The two wrong text lengths are 22 and 24 around
// the true 23. BodyCutShort declares 8 bytes fewer than the body has, since the block is 12 bytes
// longer than its body.
const LoadCase kLoadCases[] = {
    {"GoodBlockAtZero", "eeprom", 0, [](Bytes&, FakeStorage&) {}, 200},
    {"GoodBlockAtAddress", "eeprom=300", 300, [](Bytes&, FakeStorage&) {}, 200},
    {"BlockElsewhere", "eeprom=0", 300, [](Bytes&, FakeStorage&) {}, 120},
    {"BadMagic", "eeprom", 0, [](Bytes& b, FakeStorage&) { b[3] = 'X'; }, 120},
    {"ShortHeaderRead", "eeprom", 0, [](Bytes&, FakeStorage& s) { s.read_limit = 11; }, 120},
    {"FailedRead", "eeprom", 0, [](Bytes&, FakeStorage& s) { s.fail_reads = true; }, 120},
    {"ShortBodyRead", "eeprom", 0, [](Bytes&, FakeStorage& s) { s.read_limit = 20; }, 120},
    {"BodyPastStorageEnd", "eeprom=4080", 4080, [](Bytes&, FakeStorage&) {}, 120},
    {"TextLength0x10000", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 8, 0x10000); }, 120},
    {"TextLengthZero", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 8, 0); }, 120},
    {"BodyLength0x10000", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 4, 0x10000); }, 120},
    {"TextLongerThanSaid", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 8, sizeof kText - 2); }, 120},
    {"TextShorterThanSaid", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 8, sizeof kText); }, 120},
    {"BzipGarbage", "eeprom", 0,
     [](Bytes& b, FakeStorage&) {
       // The header stays valid, so the refusal has to come from decompression. The first body
       // byte becomes 12 * 37 = 444, kept as 188, which is not the "B" a bzip2 stream starts with.
       for (size_t i = kCfgBlockHeaderSize; i < b.size(); ++i) b[i] = uint8_t(i * 37);
     },
     120},
    {"BodyCutShort", "eeprom", 0, [](Bytes& b, FakeStorage&) { StoreLe32(b, 4, uint32_t(b.size()) - 20); }, 120},
    {"AddressNotANumber", "eeprom=abc", 0, [](Bytes&, FakeStorage&) {}, 120},
};

class LoadTest : public ConfigTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ReadsOnlyWholeValidBlocks) {
  const LoadCase& c = GetParam();
  FakeStorage storage(4096);
  Bytes block = GoodBlock();
  c.damage(block, storage);
  // Put does not check its range, so the block is clipped to what fits after the address.
  storage.Put(c.address, Bytes(block.begin(), block.begin() + std::min<size_t>(block.size(), 4096 - c.address)));
  Implcfg cfg("M", c.params);
  cfg.init_eeprom(storage);
  // A refused block must still leave a tree, from which the getter then answers its default.
  EXPECT_TRUE(cfg.has_tree());
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), c.expected_target);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, BlockWithMalformedTextLeavesDefaults) {
  FakeStorage storage(4096);
  // The valid line comes before the malformed one, so a result of 120 shows that nothing is kept
  // from a text that fails part way.
  storage.Put(0, *BuildCfgBlock("AutoExposureTarget=200\n[unclosed\n"));
  Implcfg cfg("M", "eeprom");
  cfg.init_eeprom(storage);
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), 120);
}

TEST_F(ConfigTest, InitEepromIgnoresOtherSources) {
  FakeStorage storage(4096);
  storage.Put(0, GoodBlock());
  storage.fail_reads = false;
  // The stored block is good and would give 200; only the "ini=" source keeps it from being used.
  Implcfg cfg("M", "ini=" + PathOf("x.ini"));
  cfg.init_eeprom(storage);
  EXPECT_EQ(cfg.CfgGetByte("AutoExposureTarget", 120, 16, 220), 120);
}

// ---------------------------------------------------------------- writing the block

TEST_F(ConfigTest, DumpToEepromWritesHeaderAndBody) {
  FakeStorage storage(4096);
  Implcfg cfg("M", "eeprom=64");
  cfg.CfgPutByte("AutoExposureTarget", 200);
  // Address -1 means the address of the source, here 64.
  const int32_t written = cfg.dump_to_eeprom(storage, -1);
  const Bytes expected = GoodBlock();
  ASSERT_EQ(written, int32_t(expected.size()));
  EXPECT_EQ(Bytes(storage.bytes.begin() + 64, storage.bytes.begin() + 68), (Bytes{'C', 'F', 'B', 'Z'}));
  // The length fields lie at 64 + 4 and 64 + 8.
  EXPECT_EQ(LoadLe32(storage.bytes, 68), expected.size() - kCfgBlockHeaderSize);
  EXPECT_EQ(LoadLe32(storage.bytes, 72), sizeof kText - 1);
  // The bytes on either side still hold the erased value, so the write stayed within the block.
  EXPECT_EQ(storage.bytes[63], 0xFF);
  EXPECT_EQ(storage.bytes[64 + expected.size()], 0xFF);

  // An explicit address ignores the source's, and a block ending at the last byte fits.
  const uint32_t last = uint32_t(storage.bytes.size() - expected.size());
  EXPECT_EQ(cfg.dump_to_eeprom(storage, int32_t(last)), int32_t(expected.size()));
  Implcfg reader("M", "eeprom=" + std::to_string(last));
  reader.init_eeprom(storage);
  EXPECT_EQ(reader.CfgGetByte("AutoExposureTarget", 120, 16, 220), 200);
}

// An INI text whose value is `length` bytes that bzip2 cannot shrink.
std::string IncompressibleIni(size_t length) {
  // The standard fixes this generator's sequence for a given seed, so the text is the same in
  // every run.
  std::mt19937 random(12345);
  std::string value(length, '\0');
  for (char& c : value) {
    // Draws again on line breaks and blanks, so the value stays on one line with no blanks at its
    // ends. The other 250 byte values are about equally likely, which leaves bzip2 nothing to
    // gain.
    do c = char(random() & 0xFF);
    while (c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '\v' || c == '\f');
  }
  // Adds 3 bytes to the value, so a length of 0x10000 - 4 gives a text of 0xFFFF bytes, the
  // longest allowed.
  return "K=" + value + "\n";
}

struct RefusalCase {
  const char* name;
  const char* params;
  std::string file;  // INI file content put where the params say "$"
  bool put_value;    // store one value through a putter first
  // -1 takes the address from the params; other negative values are expected to be refused.
  int32_t address;
  std::function<void(FakeStorage&)> prepare;
  HRESULT expected;
  // 0 means refused before the storage was touched; ShortWrite expects 1 because its failure shows
  // only in the write's answer.
  int expected_writes;
};

// The text case has 2 + 65533 + 1 = 65536 bytes, exactly the exclusive limit, and its repeated
// letter compresses well, so only the text length can refuse it. The body case is the reverse: its
// text is one byte under the limit and its body is not. Address 4080 leaves 16 bytes, too few for
// header and body.
const RefusalCase kRefusalCases[] = {
    {"EmptyTree", "eeprom", "", false, -1, [](FakeStorage&) {}, E_FAIL, 0},
    {"NoTree", "", "", true, -1, [](FakeStorage&) {}, E_FAIL, 0},
    {"TextOf0x10000Bytes", "ini=$", "K=" + std::string(0x10000 - 3, 'a') + "\n", false, 0, [](FakeStorage&) {},
     E_FAIL, 0},
    {"BodyOf0x10000Bytes", "ini=$", IncompressibleIni(0x10000 - 4), false, 0, [](FakeStorage&) {}, E_FAIL, 0},
    {"PastStorageEnd", "eeprom", "", true, 4080, [](FakeStorage&) {}, E_INVALIDARG, 0},
    {"SourceAddressPastStorageEnd", "eeprom=4090", "", true, -1, [](FakeStorage&) {}, E_INVALIDARG, 0},
    {"AbsoluteAddress", "eeprom", "", true, int32_t(0x80000010u), [](FakeStorage&) {}, E_INVALIDARG, 0},
    {"SourceAddressNotANumber", "eeprom=abc", "", true, -1, [](FakeStorage&) {}, E_INVALIDARG, 0},
    {"SourceAddressNegative", "eeprom=-2", "", true, -1, [](FakeStorage&) {}, E_INVALIDARG, 0},
    {"StorageSizeUnknown", "eeprom", "", true, 0, [](FakeStorage& s) { s.size_answer = E_NOTIMPL; }, E_NOTIMPL,
     0},
    {"ShortWrite", "eeprom", "", true, 0, [](FakeStorage& s) { s.write_limit = 10; }, E_FAIL, 1},
};

class RefusalTest : public ConfigTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ReportsFailure) {
  const RefusalCase& c = GetParam();
  std::string params = c.params;
  // The file is written only for params with a "$", whose place its path then takes.
  if (const size_t at = params.find('$'); at != std::string::npos) params.replace(at, 1, WriteFile("c.ini", c.file));
  FakeStorage storage(4096);
  c.prepare(storage);
  Implcfg cfg("M", params);
  // One stored value keeps an "eeprom" tree from being empty, which would be refused before the
  // check the case is about.
  if (c.put_value) cfg.CfgPutInt("Hue", 1);
  EXPECT_EQ(cfg.dump_to_eeprom(storage, c.address), c.expected);
  EXPECT_EQ(storage.writes, c.expected_writes);
}

INSTANTIATE_TEST_SUITE_P(Blocks, RefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal above is only meaningful when that text really is below the limit
// and its body is not.
TEST(ConfigBlock, IncompressibleTextReachesBodyLimit) {
  CfgTree tree;
  // The length is taken from the rendered text, not from the input, as parsing and rendering might
  // change it.
  ASSERT_TRUE(CfgStr(IncompressibleIni(0x10000 - 4), 'i', tree));
  const std::string text = RenderIni(tree);
  ASSERT_LT(text.size(), kCfgBlockLengthLimit);
  const auto block = BuildCfgBlock(text);
  ASSERT_TRUE(block.has_value());
  // BuildCfgBlock itself succeeds here, because its buffer has room for 72088 + 1024 body bytes;
  // the limit on the body is applied by its caller.
  EXPECT_GE(block->size() - kCfgBlockHeaderSize, kCfgBlockLengthLimit);
}

TEST_F(ConfigTest, LongestTextFits) {
  // 2 + 65532 + 1 bytes make 0xFFFF, one below the limit. The repeated letter shrinks enough for
  // the block to fit 4096 bytes of storage.
  const std::string text = "K=" + std::string(0xFFFF - 3, 'a') + "\n";
  Implcfg cfg("M", "ini=" + WriteFile("c.ini", text));
  FakeStorage storage(4096);
  // The answer is a byte count on success and a negative HRESULT on failure, hence the test for
  // more than 0.
  ASSERT_GT(cfg.dump_to_eeprom(storage, 0), 0);
  Implcfg reader("M", "eeprom");
  reader.init_eeprom(storage);
  ASSERT_TRUE(reader.has_tree());
  ASSERT_EQ(reader.dump_to_file(PathOf("back.ini")), S_OK);
  EXPECT_EQ(ReadFile(PathOf("back.ini")), text);
}

TEST(ConfigBlock, HeaderNeedsMagic) {
  Bytes block = GoodBlock();
  const auto header = ParseCfgBlockHeader(std::span<const uint8_t, kCfgBlockHeaderSize>(block.data(), 12));
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->text_length, sizeof kText - 1);
  EXPECT_EQ(header->body_length, block.size() - kCfgBlockHeaderSize);
  // A change of case alone is enough, since the magic is compared byte by byte.
  block[0] = 'c';
  EXPECT_FALSE(ParseCfgBlockHeader(std::span<const uint8_t, kCfgBlockHeaderSize>(block.data(), 12)));
}

}  // namespace
}  // namespace ostrel
