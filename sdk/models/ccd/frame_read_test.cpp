#include "models/ccd/frame_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "models/ccd/frame_read_test_support.h"

namespace ostrel::models::ccd {
namespace {

using Bytes = std::vector<uint8_t>;

const CcdReadRow& CcdA(int number) {
  return kCcdReadRows[size_t(number - 1)];
}

// A row of `n` bytes that says which row it is: its first four bytes hold `id`.
Bytes TaggedRow(uint32_t id, uint32_t n) {
  Bytes row(n);
  for (uint32_t j = 0; j < n; ++j) row[j] = uint8_t(id * 13 + j);
  for (uint32_t j = 0; j < 4 && j < n; ++j) row[j] = uint8_t(id >> (8 * j));
  return row;
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// `bytes` cut into blocks of `block_size`, the last one shorter (empty when the bytes
// are a whole number of blocks), as the camera sends a frame or a field.
std::vector<Bytes> CutIntoBlocks(const Bytes& bytes, uint32_t block_size) {
  std::vector<Bytes> blocks;
  for (size_t at = 0;; at += block_size) {
    const size_t n = std::min<size_t>(block_size, bytes.size() - at);
    blocks.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + n));
    if (n < block_size) return blocks;
  }
}

// A field-layout frame: `rows` rows one after another in the order sent, row j tagged
// `tag_base + j`.
std::vector<Bytes> FieldFrame(uint32_t rows, uint32_t row_bytes, uint32_t block_size,
                              uint32_t tag_base = 0) {
  Bytes stream;
  for (uint32_t j = 0; j < rows; ++j) Append(stream, TaggedRow(tag_base + j, row_bytes));
  return CutIntoBlocks(stream, block_size);
}

constexpr uint8_t kHeadByte = 0xEE;
constexpr uint8_t kTailByte = 0xDD;

// A skip-layout frame: every field sent as `skip` head bytes, its rows (row j of sent
// field k tagged k x 100000 + j) and k extra bytes, cut into its own blocks.
std::vector<Bytes> SkipFrame(uint32_t fields, uint32_t rows_per_field, uint32_t width,
                             uint32_t skip, uint32_t block_size, uint32_t tag_base = 0) {
  std::vector<Bytes> blocks;
  for (uint32_t k = 0; k < fields; ++k) {
    Bytes field(skip, kHeadByte);
    for (uint32_t j = 0; j < rows_per_field; ++j)
      Append(field, TaggedRow(tag_base + k * 100000 + j, width));
    field.insert(field.end(), k, kTailByte);
    for (Bytes& b : CutIntoBlocks(field, block_size)) blocks.push_back(std::move(b));
  }
  return blocks;
}

constexpr size_t kGuard = 64;
constexpr uint8_t kUnwritten = 0xA5;

// One frame read without a camera: the reader's plan over one block buffer, blocks
// handed to the check one by one as the reader hands completed transfers, into a
// frame buffer of `capacity` bytes followed by guard bytes.
class CcdBlockFeed {
 public:
  CcdBlockFeed(const CcdReadPlan& read, uint32_t block_size, uint64_t capacity)
      : geometry_(read.geometry),
        state(read.state),
        capacity_(capacity),
        frame_(capacity + kGuard, kUnwritten) {
    PlanBlocksAsTheReader(grab_, read, block_size, frame_.data(), &returned_, &buffer_);
  }

  bool Feed(const Bytes& block) {
    block_ = block;
    block_.resize(std::max<size_t>(block.size(), 1));
    buffer_ = block_.data();
    returned_ = uint32_t(block.size());
    return PlaceCcdBlock(grab_, 0, geometry_, state, capacity_);
  }
  // Feeds `blocks` while they are accepted; the number accepted.
  size_t FeedAll(const std::vector<Bytes>& blocks, size_t count = SIZE_MAX) {
    size_t n = 0;
    while (n < std::min(count, blocks.size()) && Feed(blocks[n])) ++n;
    return n;
  }
  uint32_t Done() const { return grab_.blocks_done.load(); }
  // The reader's retry after a refused block: the frame starts again at block 1.
  void Restart() { grab_.blocks_done.store(0); }

  Bytes Row(uint64_t line, uint32_t row_bytes) const {
    const auto at = frame_.begin() + long(line * row_bytes);
    return Bytes(at, at + row_bytes);
  }
  Bytes Frame() const { return Bytes(frame_.begin(), frame_.begin() + long(capacity_)); }
  bool GuardIntact() const {
    return std::all_of(frame_.end() - long(kGuard), frame_.end(),
                       [](uint8_t b) { return b == kUnwritten; });
  }

 private:
  InterlaceGeometry geometry_;

 public:
  InterlaceState state;

 private:
  uint64_t capacity_;
  Bytes frame_;
  Bytes block_;
  const uint8_t* buffer_ = nullptr;
  uint32_t returned_ = 0;
  GrabPlan grab_;
};

// The first frame row whose bytes are not those of the row sent there; empty when
// every row checks out. Sent field k starts at frame row start_rows[k], its row j at
// start_rows[k] + fields x j.
template <typename Tag>
std::string MisplacedRow(const CcdBlockFeed& feed, const std::vector<uint32_t>& start_rows,
                         uint32_t rows_per_field, uint32_t row_bytes, Tag&& tag) {
  const uint32_t fields = uint32_t(start_rows.size());
  for (uint32_t k = 0; k < fields; ++k) {
    for (uint32_t j = 0; j < rows_per_field; ++j) {
      const uint64_t line = start_rows[k] + uint64_t(fields) * j;
      if (feed.Row(line, row_bytes) != TaggedRow(tag(k, j), row_bytes)) {
        return "frame row " + std::to_string(line) + " (field " + std::to_string(k) + ", row " +
               std::to_string(j) + ")";
      }
    }
  }
  return {};
}

// ---- Plans ----------------------------------------------------------------------

TEST(CcdReadPlan, EachRowAsksForItsLengthAndBlockCount) {
  struct Case {
    std::vector<int> rows;
    uint32_t width, height;
    bool deep;
    uint32_t block_size;
    uint32_t length, blocks;
    CcdBlockLayout layout;
    uint32_t first_field;
  };
  using L = CcdBlockLayout;
  // clang-format off
  const Case cases[] = {
      {{1, 2, 11}, 640, 480, false, 95744, 307200, 0, L::kPlain, 0},
      // The depth does not count here.
      {{16, 17, 18, 19, 20, 21, 22, 23}, 1360, 1024, true, 95744, 1392640, 0, L::kPlain, 0},
      {{25, 26, 27, 28, 29, 30, 31, 32, 33}, 1280, 1024, false, 95744, 1310720, 0, L::kPlain, 0},
      {{3}, 1280, 1024, true, 95744, 614400, 0, L::kPlain, 0},
      {{4}, 1280, 1024, false, 95744, 307200, 0, L::kPlain, 0},
      {{10}, 1280, 1024, true, 95744, 2621440, 0, L::kPlain, 0},
      {{10}, 1280, 1024, false, 95744, 1310720, 0, L::kPlain, 0},
      {{5, 14}, 748, 578, false, 95744, 0, 5, L::kField, 1},
      {{12}, 748, 1000, false, 95744, 0, 8, L::kField, 1},        // counted from the requested size
      {{6, 13}, 1, 1, false, 1000, 0, 433, L::kField, 1},         // 432344 bytes whatever the size
      {{7, 8, 15}, 1, 1, false, 1000, 0, 431, L::kField, 1},      // 430848 bytes
      {{9}, 748, 576, false, 95744, 0, 5, L::kField, 1},
      {{9}, 748, 576, true, 95744, 0, 10, L::kField, 1},           // 861696 bytes: 9 blocks + empty
      {{34}, 2048, 1536, false, 524288, 0, 8, L::kSkip, 0},        // 2 x (1656832 / 524288 + 1)
      {{35}, 2048, 1536, false, 524288, 0, 7, L::kField, 1},       // 6 blocks + empty
      {{36}, 2560, 1920, false, 327680, 0, 22, L::kSkip, 0},       // 2 x (3343360 / 327680 + 1)
      {{37}, 2560, 1920, false, 327680, 0, 16, L::kField, 1},
      {{38}, 2592, 1944, false, 331776, 0, 18, L::kSkip, 1},       // 3 x (1736640 / 331776 + 1)
      {{39}, 2592, 1944, false, 331776, 0, 16, L::kField, 2},
      {{24, 41}, 2448, 2040, false, 524288, 4993920, 0, L::kPlain, 0},
      {{40, 42}, 816, 680, false, 524288, 2142000, 0, L::kPlain, 0},
      // Any width but 2448 reads the 816-wide mode's 2625 lines.
      {{24, 40, 41, 42}, 1000, 1000, false, 524288, 2142000, 0, L::kPlain, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (const int row : c.rows) {
      SCOPED_TRACE("CcdA" + std::to_string(row) + " " + std::to_string(c.width) + " x " +
                   std::to_string(c.height) + (c.deep ? " deep" : ""));
      const CcdReadPlan p =
          PlanCcdRead(CcdA(row), c.width, c.height, c.deep, c.block_size, false, 1000000);
      EXPECT_EQ(p.length, c.length);
      EXPECT_EQ(p.block_count, c.blocks);
      EXPECT_EQ(p.geometry.layout, c.layout);
      EXPECT_EQ(p.state, (InterlaceState{.field = c.first_field}));
    }
  }
}

TEST(CcdReadPlan, InterlacedRowsCarryTheirFieldGeometry) {
  struct Case {
    std::vector<int> rows;
    uint32_t width, height;
    bool deep;
    uint32_t frame_bytes, row_bytes, fields, rows_per_field, skip, field_bytes, restart_field;
  };
  // clang-format off
  const Case cases[] = {
      {{5, 6, 12, 13, 14}, 748, 578, false, 432344, 748, 2, 289, 0, 0, 1},
      {{7, 8, 9, 15}, 748, 576, false, 430848, 748, 2, 288, 0, 0, 1},
      {{9}, 748, 576, true, 861696, 1496, 2, 288, 0, 0, 1},
      {{35}, 2048, 1536, false, 3145728, 2048, 2, 768, 0, 0, 0},
      {{37}, 2560, 1920, false, 4915200, 2560, 2, 960, 0, 0, 1},
      {{39}, 2592, 1944, false, 5038848, 2592, 3, 648, 0, 0, 0},
      {{34}, 2048, 1536, false, 0, 2048, 2, 768, 41 * 2048, 1618 * 2048 / 2, 0},
      {{36}, 2560, 1920, false, 0, 2560, 2, 1280, 66560, 2612 * 2560 / 2, 0},
      {{38}, 2592, 1944, false, 0, 2592, 3, 648, 57024, 2010 * 2592 / 3, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (const int row : c.rows) {
      SCOPED_TRACE("CcdA" + std::to_string(row) + (c.deep ? " deep" : ""));
      const InterlaceGeometry g =
          PlanCcdRead(CcdA(row), c.width, c.height, c.deep, 95744, false, 0).geometry;
      EXPECT_EQ(g.frame_bytes, c.frame_bytes);
      EXPECT_EQ(g.row_bytes, c.row_bytes);
      EXPECT_EQ(g.fields, c.fields);
      EXPECT_EQ(g.rows_per_field, c.rows_per_field);
      EXPECT_EQ(g.skip, c.skip);
      EXPECT_EQ(g.field_bytes, c.field_bytes);
      EXPECT_EQ(g.restart_field, c.restart_field);
    }
  }
}

TEST(CcdReadPlan, TriggerModeWaitsWithoutLimitVideoModeForTheLongestExposurePlusThreeSeconds) {
  struct Case {
    bool trigger;
    uint32_t max_exposure_us;
    uint32_t timeout_ms;
  };
  // clang-format off
  const Case cases[] = {
      {true, 60000000, 0xFFFFFFFFu}, {false, 60000000, 63000},          {false, 1000, 3001},
      {false, 999, 3000},            {false, 0xFFFFFFFFu, 4294967 + 3000},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_exposure_us) + (c.trigger ? " trigger" : " video"));
    EXPECT_EQ(
        PlanCcdRead(CcdA(35), 2048, 1536, false, 524288, c.trigger, c.max_exposure_us).timeout_ms,
        c.timeout_ms);
  }
}

TEST(CcdReadPlan, NoBlockSizeCountsNoBlocks) {
  for (const int row : {5, 6, 34, 35}) {
    SCOPED_TRACE(row);
    const CcdReadPlan p = PlanCcdRead(CcdA(row), 2048, 1536, false, 0, false, 0);
    EXPECT_EQ(p.block_count, 0u);
    EXPECT_EQ(p.geometry.blocks_per_field, 0u);
  }
}

// ---- Field layout ---------------------------------------------------------------

// Rows arrive field by field: each field fills every second (third) frame row from
// its start row, in the order the fields are sent; the last block of the frame is
// shorter, or empty when the frame is a whole number of blocks.
TEST(CcdFieldLayout, FieldsFillTheirRowsInTheOrderSent) {
  struct Case {
    int row;
    uint32_t width, height;
    bool deep;
    uint32_t block_size;
    uint32_t row_bytes, rows_per_field;
    std::vector<uint32_t> start_rows;
  };
  // clang-format off
  const Case cases[] = {
      {5, 748, 578, false, 95744, 748, 289, {1, 0}},  // rows 1, 3, ..., 577, then 0, 2, ..., 576
      {5, 748, 578, false, 1000, 748, 289, {1, 0}},   // blocks that end inside a row carry it on
      {7, 748, 576, false, 95744, 748, 288, {1, 0}},
      {9, 748, 576, true, 95744, 1496, 288, {1, 0}},  // 1496-byte rows, an empty tenth block
      {35, 2048, 1536, false, 524288, 2048, 768, {1, 0}},
      {37, 2560, 1920, false, 327680, 2560, 960, {1, 0}},
      {39, 2592, 1944, false, 331776, 2592, 648, {2, 0, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row));
    const CcdReadPlan read =
        PlanCcdRead(CcdA(c.row), c.width, c.height, c.deep, c.block_size, false, 0);
    const uint32_t fields = uint32_t(c.start_rows.size());
    const std::vector<Bytes> blocks =
        FieldFrame(fields * c.rows_per_field, c.row_bytes, c.block_size);
    ASSERT_EQ(blocks.size(), read.block_count);
    CcdBlockFeed feed(read, c.block_size, uint64_t(fields) * c.rows_per_field * c.row_bytes);
    ASSERT_EQ(feed.FeedAll(blocks), blocks.size());
    EXPECT_EQ(feed.Done(), read.block_count);
    // Sent field k's row j is row k x rows_per_field + j of the stream.
    const auto stream_row = [&](uint32_t k, uint32_t j) { return k * c.rows_per_field + j; };
    EXPECT_EQ(MisplacedRow(feed, c.start_rows, c.rows_per_field, c.row_bytes, stream_row), "");
    EXPECT_TRUE(feed.GuardIntact());
  }
}

TEST(CcdFieldLayout, AWholeNumberOfBlocksEndsWithAnEmptyBlockThatCopiesNothing) {
  struct Case {
    uint32_t last_length;
    bool accepted;
  };
  constexpr uint32_t kBlock = 524288;
  for (const Case c : {Case{0, true}, Case{1, false}, Case{kBlock, false}}) {
    SCOPED_TRACE(c.last_length);
    const CcdReadPlan read = PlanCcdRead(CcdA(35), 2048, 1536, false, kBlock, false, 0);
    const std::vector<Bytes> blocks = FieldFrame(1536, 2048, kBlock);
    ASSERT_EQ(blocks.size(), 7u);
    ASSERT_TRUE(blocks.back().empty());
    CcdBlockFeed feed(read, kBlock, 2048 * 1536);
    ASSERT_EQ(feed.FeedAll(blocks, 6), 6u);
    const Bytes before = feed.Frame();
    EXPECT_EQ(feed.Feed(Bytes(c.last_length, 0x11)), c.accepted);
    EXPECT_EQ(feed.Done(), c.accepted ? 7u : 6u);
    EXPECT_TRUE(feed.Frame() == before);
  }
}

// ---- Skip layout ----------------------------------------------------------------

uint32_t SkipRowTag(uint32_t k, uint32_t j) {
  return k * 100000 + j;
}

// Each field's head is dropped and its rows go to every second (third) frame row;
// every field after the first ends one byte longer than the one before. CcdA34 and
// CcdA36 pass that byte on, which drops it with the next field's head; CcdA38 leaves
// its extra bytes out, which keeps its third field from losing a head byte to them.
TEST(CcdSkipLayout, FieldsDropTheirHeadsAndInterleave) {
  struct Case {
    int row;
    uint32_t width, height, block_size;
    uint32_t skip, rows_per_field;
    std::vector<uint32_t> start_rows;
    uint32_t skipped_at_end;
  };
  // clang-format off
  const Case cases[] = {
      {34, 2048, 1536, 524288, 41 * 2048, 768, {0, 1}, 1},
      {36, 2560, 1920, 327680, 66560, 1280, {0, 1}, 1},
      {38, 2592, 1944, 331776, 57024, 648, {1, 2, 0}, 0},
      {38, 2592, 1944, 1000, 57024, 648, {1, 2, 0}, 0},  // heads and rows across block ends
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row));
    const CcdReadPlan read =
        PlanCcdRead(CcdA(c.row), c.width, c.height, false, c.block_size, false, 0);
    const uint32_t fields = uint32_t(c.start_rows.size());
    const std::vector<Bytes> blocks =
        SkipFrame(fields, c.rows_per_field, c.width, c.skip, c.block_size);
    ASSERT_EQ(blocks.size(), read.block_count);
    CcdBlockFeed feed(read, c.block_size, uint64_t(fields) * c.rows_per_field * c.width);
    ASSERT_EQ(feed.FeedAll(blocks), blocks.size());
    EXPECT_EQ(feed.Done(), read.block_count);
    EXPECT_EQ(MisplacedRow(feed, c.start_rows, c.rows_per_field, c.width, SkipRowTag), "");
    EXPECT_EQ(feed.state.skipped, c.skipped_at_end);
    EXPECT_TRUE(feed.GuardIntact());
  }
}

TEST(CcdSkipLayout, EachFieldsLastBlockMustHaveItsOwnLength) {
  struct Case {
    int row;
    uint32_t width, block_size, skip, rows_per_field, fields;
    uint32_t block;  // counted from 1: the last block of a field
    int length_change;
    bool accepted;
  };
  // clang-format off
  const Case cases[] = {
      {34, 2048, 524288, 41 * 2048, 768, 2, 4, 0, true},     // the first field's end
      {34, 2048, 524288, 41 * 2048, 768, 2, 4, +1, false},
      {34, 2048, 524288, 41 * 2048, 768, 2, 8, 0, true},     // the second field's, a byte longer
      {34, 2048, 524288, 41 * 2048, 768, 2, 8, -1, false},   // the first field's length
      {36, 2560, 327680, 66560, 1280, 2, 11, +1, false},
      {36, 2560, 327680, 66560, 1280, 2, 22, -1, false},
      {38, 2592, 331776, 57024, 648, 3, 6, +1, false},
      {38, 2592, 331776, 57024, 648, 3, 12, -1, false},
      {38, 2592, 331776, 57024, 648, 3, 18, 0, true},        // two bytes longer than the first
      {38, 2592, 331776, 57024, 648, 3, 18, -1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row) + " block " + std::to_string(c.block) + " " +
                 std::to_string(c.length_change));
    const CcdReadPlan read = PlanCcdRead(CcdA(c.row), c.width, 0, false, c.block_size, false, 0);
    const std::vector<Bytes> blocks =
        SkipFrame(c.fields, c.rows_per_field, c.width, c.skip, c.block_size);
    CcdBlockFeed feed(read, c.block_size, uint64_t(c.fields) * c.rows_per_field * c.width);
    ASSERT_EQ(feed.FeedAll(blocks, c.block - 1), c.block - 1);
    Bytes last = blocks[c.block - 1];
    last.resize(size_t(int64_t(last.size()) + c.length_change), kTailByte);
    EXPECT_EQ(feed.Feed(last), c.accepted);
    EXPECT_EQ(feed.Done(), c.accepted ? c.block : c.block - 1);
  }
}

// ---- Refused blocks -------------------------------------------------------------

// A refused block leaves the counter where it was and resets the state to the row's
// restart field, which differs from the first field for CcdA35 and CcdA39; the frame
// then starts again at block 1, written from the restart field's first row.
TEST(CcdRefusedBlock, RestartsTheFrameOnTheTabledField) {
  struct Case {
    int row;
    uint32_t width, height;
    bool deep;
    uint32_t block_size, row_bytes, rows_per_field, fields, skip;
    uint32_t restart_field;
  };
  // clang-format off
  const Case cases[] = {
      {5, 748, 578, false, 95744, 748, 289, 2, 0, 1},
      {9, 748, 576, true, 95744, 1496, 288, 2, 0, 1},  // the sample width is kept
      {35, 2048, 1536, false, 524288, 2048, 768, 2, 0, 0},
      {37, 2560, 1920, false, 327680, 2560, 960, 2, 0, 1},
      {39, 2592, 1944, false, 331776, 2592, 648, 3, 0, 0},
      {34, 2048, 1536, false, 524288, 2048, 768, 2, 41 * 2048, 0},
      {38, 2592, 1944, false, 331776, 2592, 648, 3, 57024, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row));
    const CcdReadPlan read =
        PlanCcdRead(CcdA(c.row), c.width, c.height, c.deep, c.block_size, false, 0);
    const bool skip_layout = read.geometry.layout == CcdBlockLayout::kSkip;
    const auto frame = [&](uint32_t tag_base) {
      return skip_layout
                 ? SkipFrame(c.fields, c.rows_per_field, c.width, c.skip, c.block_size, tag_base)
                 : FieldFrame(c.fields * c.rows_per_field, c.row_bytes, c.block_size, tag_base);
    };
    CcdBlockFeed feed(read, c.block_size, uint64_t(c.fields) * c.rows_per_field * c.row_bytes);
    ASSERT_EQ(feed.FeedAll(frame(0), 2), 2u);
    const Bytes before = feed.Frame();
    EXPECT_FALSE(feed.Feed(Bytes(c.block_size - 1, 0x11)));
    EXPECT_EQ(feed.Done(), 2u);
    EXPECT_EQ(feed.state, (InterlaceState{.field = c.restart_field}));
    EXPECT_TRUE(feed.Frame() == before);

    feed.Restart();
    constexpr uint32_t kSecondTry = 500000;
    ASSERT_TRUE(feed.Feed(frame(kSecondTry)[0]));
    EXPECT_EQ(feed.Row(c.restart_field, c.row_bytes), TaggedRow(kSecondTry, c.row_bytes));
  }
}

// A block that is too long, beyond the plan, or whose bytes would land past the
// buffer is refused without a byte stored: the buffer's bytes stay as they were and
// nothing past it is touched.
TEST(CcdRefusedBlock, HostileBlocksStoreNothing) {
  {
    SCOPED_TRACE("a field block that passes a buffer of half a frame");
    const CcdReadPlan read = PlanCcdRead(CcdA(5), 748, 578, false, 95744, false, 0);
    CcdBlockFeed feed(read, 95744, 432344 / 2);
    const std::vector<Bytes> blocks = FieldFrame(578, 748, 95744);
    ASSERT_EQ(feed.FeedAll(blocks, 1), 1u);
    const Bytes before = feed.Frame();
    EXPECT_FALSE(feed.Feed(blocks[1]));  // its first rows would fit, its last would not
    EXPECT_EQ(feed.Done(), 1u);
    EXPECT_TRUE(feed.Frame() == before);
    EXPECT_TRUE(feed.GuardIntact());
  }
  {
    SCOPED_TRACE("a block after the frame's last");
    const CcdReadPlan read = PlanCcdRead(CcdA(5), 748, 578, false, 95744, false, 0);
    CcdBlockFeed feed(read, 95744, 432344);
    const std::vector<Bytes> blocks = FieldFrame(578, 748, 95744);
    ASSERT_EQ(feed.FeedAll(blocks), 5u);
    const Bytes before = feed.Frame();
    EXPECT_FALSE(feed.Feed(blocks[0]));
    EXPECT_FALSE(feed.Feed(blocks[4]));
    EXPECT_EQ(feed.Done(), 5u);
    EXPECT_TRUE(feed.Frame() == before);
  }
  {
    SCOPED_TRACE("a skip-layout width far beyond the buffer");
    const CcdReadPlan read = PlanCcdRead(CcdA(34), 100000, 1536, false, 524288, false, 0);
    constexpr uint64_t kCapacity = 1u << 20;
    CcdBlockFeed feed(read, 524288, kCapacity);
    uint32_t accepted = 0;
    while (accepted < read.block_count && feed.Feed(Bytes(524288, 0x22))) ++accepted;
    EXPECT_LT(accepted, read.block_count);
    EXPECT_TRUE(feed.GuardIntact());
  }
  {
    // One field of 2010 bytes in blocks of 2011: the third field's end would be
    // 2012 bytes, more than a block buffer holds.
    SCOPED_TRACE("a field end longer than the block size");
    const CcdReadPlan read = PlanCcdRead(CcdA(38), 3, 1944, false, 2011, false, 0);
    ASSERT_EQ(read.block_count, 3u);
    CcdBlockFeed feed(read, 2011, 3 * 1944);
    EXPECT_TRUE(feed.Feed(Bytes(2010, kHeadByte)));
    EXPECT_TRUE(feed.Feed(Bytes(2011, kHeadByte)));
    EXPECT_FALSE(feed.Feed(Bytes(2012, kHeadByte)));
    EXPECT_EQ(feed.Done(), 2u);
  }
  {
    SCOPED_TRACE("a plain block past the buffer");
    const CcdReadPlan read = PlanCcdRead(CcdA(1), 640, 480, false, 95744, false, 0);
    CcdBlockFeed feed(read, 95744, 100000);
    EXPECT_TRUE(feed.Feed(Bytes(95744, 0x33)));
    EXPECT_FALSE(feed.Feed(Bytes(95744, 0x33)));
    EXPECT_EQ(feed.Done(), 1u);
    EXPECT_TRUE(feed.GuardIntact());
  }
}

// ---- The 816-wide mode ----------------------------------------------------------

TEST(CcdNarrowMode, ACompleteReadKeepsEveryThirdLineFromLine271) {
  constexpr uint32_t kLines = 2625;
  constexpr uint32_t kWidth = 816;
  struct Case {
    int row;
    uint32_t width;
    int32_t result;
    uint32_t lines;  // of the buffer
    bool rearranged;
  };
  // clang-format off
  const Case cases[] = {
      {24, 816, 1, kLines, true},
      {40, 816, 1, kLines, true},
      {41, 816, 1, kLines, true},
      {42, 816, 1, kLines + 1, true},
      {24, 2448, 1, kLines, false},     // the wide mode is left as read
      {24, 816, 0, kLines, false},      // no complete frame
      {24, 816, -1, kLines, false},
      {24, 816, 1, kLines - 1, false},  // a buffer short of the mode's lines
      {1, 816, 1, kLines, false},       // a camera without the mode
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row) + " width " + std::to_string(c.width) + " result " +
                 std::to_string(c.result) + " lines " + std::to_string(c.lines));
    Bytes frame;
    for (uint32_t line = 0; line < c.lines; ++line) Append(frame, TaggedRow(line, kWidth));
    const Bytes read = frame;
    KeepEveryThirdLine816(CcdA(c.row), c.width, c.result, frame);
    if (!c.rearranged) {
      EXPECT_TRUE(frame == read);
      continue;
    }
    for (uint32_t i = 0; i < 680; ++i) {
      ASSERT_TRUE(std::equal(frame.begin() + long(i * kWidth),
                             frame.begin() + long((i + 1) * kWidth),
                             TaggedRow(271 + 3 * i, kWidth).begin()))
          << "row " << i;
    }
    EXPECT_TRUE(std::equal(frame.begin() + 680 * kWidth, frame.end(), read.begin() + 680 * kWidth));
  }
}

// What a frame keeps of its read: the narrow mode's 680 rows, of any other mode or
// camera all it read (a read shorter than the rows keeps what it has).
TEST(CcdNarrowMode, KeepsItsImageRowsOfTheRead) {
  struct Case {
    int row;
    uint32_t width;
    uint64_t length;
    uint64_t kept;
  };
  const Case cases[] = {
      {24, 816, 816 * 2625, 816 * 680}, {41, 816, 816 * 2625, 816 * 680}, {24, 2448, 2448 * 2040, 2448 * 2040},
      {24, 816, 1000, 1000},            {1, 816, 816 * 2625, 816 * 2625},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("CcdA" + std::to_string(c.row) + " width " + std::to_string(c.width));
    EXPECT_EQ(CcdKeptBytes(CcdA(c.row), c.width, c.length), c.kept);
  }
}

}  // namespace
}  // namespace ostrel::models::ccd
