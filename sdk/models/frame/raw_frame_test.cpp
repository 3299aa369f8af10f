/*
 * Checks the frame reader in layers: byte counts, wait limits, trailer decoding, the choice of a
 * form by version, and then the whole read with its results and refusals. Most tests are tables of
 * cases run through one loop, with the case's text in the trace. The reads are lambdas that copy
 * hand-built bytes into the buffer and record what was asked, so a failure points at the
 * arithmetic and not at a device. The last tests put the same reader on top of simulated USB
 * cameras, where counters and clocks come from a running stream.
 */
#include "models/frame/raw_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "base/usb/usb_frame_read.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"

namespace ostrel {
namespace {

// ---- Trailer forms as the model rows write them ------------------------------------

constexpr TrailerForm kStandard{.length = 68};                            // counter 48, stamp 56, / 100
// Counted from the end of a 68-byte trailer, 20 and 12 are the same places as 48 and 56 from its
// start, so this form and kStandard find the same fields in a frame.
constexpr TrailerForm kFromEnd{.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12};
// The 4-byte word ends at 68 and the 8-byte one starts at 72, so both lie behind the time stamp,
// which ends at 64.
constexpr TrailerForm kExtended84{.length = 84, .divisor = 104.727, .extra32_at = 64, .extra64_at = 72};
// Here the further words lie in front of the counter at 48, inside a trailer of the usual length.
constexpr TrailerForm kExtended68{.length = 68, .divisor = 180.0, .extra32_at = 32, .extra64_at = 40};
// The position block starts right behind the time stamp (56 + 8 = 64).
constexpr TrailerForm kWithGps{.length = 132, .gps_at = 64};
// The counter comes after the stamp in this form: of the last 12 bytes the first 8 are the ticks
// and the last 4 the counter.
constexpr TrailerForm kLast4{.length = 60, .from = FieldFrom::kBytesEnd, .counter_at = 4, .stamp_at = 12,
                             .divisor = 96.002};
// Such bytes are still read and stored as the trailer length, but no field is taken from them.
constexpr TrailerForm kUndecoded52{.length = 52, .decodes = false};
constexpr TrailerForm kUndecoded20{.length = 20, .decodes = false};
// Forms that read what the request already carries, plus their own bytes.
constexpr TrailerForm kPresetPlus4{.length = 4, .decodes = false, .stored = false, .preset = true};
// Both fields lie in the form's own 12 bytes. As they count from the end of the read, a preset
// length in front of them does not move them.
constexpr TrailerForm kPresetPlus12Last4{.length = 12, .from = FieldFrom::kBytesEnd, .counter_at = 4, .stamp_at = 12,
                                         .divisor = 96.002, .stored = false, .preset = true};
// The counter takes the first 4 of the form's own 20 bytes and the stamp the 8 from byte 8 on.
constexpr TrailerForm kPresetPlus20{.length = 20, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12,
                                    .divisor = 99.0, .stored = false, .preset = true};
// Frames with rows of the width after the image and a short trailer.
constexpr TrailerForm kRows20Trailer4{.length = 4, .decodes = false, .extra_rows = 20};
// The added rows belong to neither image nor trailer: they move the trailer's start but leave
// pixel_bytes alone.
constexpr TrailerForm kRows12Trailer12{.length = 12, .decodes = false, .extra_rows = 12};
// The model's own trailer and 4 bytes more.
constexpr TrailerForm kPlus4{.length = 68, .decodes = false, .extra_bytes = 4};

// A frame's bytes with little-endian fields where a camera puts them.
struct FrameBytes {
  std::vector<uint8_t> bytes;
  // The filler is not zero, so a decoder that reads a wrong place yields 0xEE bytes instead of a
  // zero that might pass for a correct value.
  explicit FrameBytes(size_t n) : bytes(n, 0xEE) {}
  FrameBytes& Put(size_t at, uint64_t value, size_t size) {
    // The checked access throws when a case places a field outside its own buffer, rather than
    // corrupting memory and passing by luck.
    for (size_t i = 0; i < size; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
    return *this;
  }
  FrameBytes& U32(size_t at, uint32_t v) { return Put(at, v, 4); }
  FrameBytes& U64(size_t at, uint64_t v) { return Put(at, v, 8); }
};

// A position block the receiver sends with a fix: 8 satellites at 12 deg 30' E,
// 45 deg 30' N; `present` 0 is a block the parser rejects.
std::vector<uint8_t> GpsBlock(uint8_t present) {
  std::vector<uint8_t> b(kGpsBlockSize, 0);
  const uint8_t start[] = {2, 4, 0, 6, 1, 5, 12, 30, 45};
  std::memcpy(b.data(), start, sizeof start);
  // The same nine bytes go in twice, at 0 and at 15.
  std::memcpy(b.data() + 15, start, sizeof start);
  b[30] = 0;
  b[31] = 8;
  const uint8_t position[] = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 'E', 4, 5, 3, 0, 0, 0, 0, 0, 0, 'N'};
  // These 21 bytes fill 32 to 52, so the mark at 53 follows directly and is not overwritten by the
  // copy.
  std::memcpy(b.data() + 32, position, sizeof position);
  b[53] = present;
  return b;
}

// Tests that only size a request pass a null pointer here, because RawFrameBytes does not look at
// the data; a read with it is refused.
PlbFrame RequestOf(uint8_t format, uint8_t* data) {
  PlbFrame frame;
  frame.pixel_format = format;
  frame.data = data;
  return frame;
}

// ---- Byte counts -----------------------------------------------------------------------

TEST(RawFrameBytes, FormatsRegionsFormsAndPresets) {
  struct Case {
    const char* what;
    uint8_t format;
    uint32_t width, height;
    const TrailerForm* form;
    // No value means that the request must be refused.
    std::optional<uint64_t> bytes;
    std::optional<RoiRect> region = std::nullopt;
    Packed12 packed12 = Packed12::kDown;
    uint32_t preset = 0;  // the request's trailer length as the pipeline left it
    uint32_t preset_limit = 0;
    bool plain = false;
  };
  // Each total is pixels, added rows, preset and trailer in that order. Three packed pixels are
  // 4.5 bytes, so 4 when rounded down and 16 when padded. The 64 x 48 region with 20 added rows
  // counts 68 rows of 64 samples at 2 bytes plus 4, which is 8708. A preset of 68 meets a limit of
  // 68 and passes; 132 does not. The huge frame is 9,800,000,000 bytes, more than 32 bits hold but
  // far below the bound on pixels.
  const Case cases[] = {
      {"8-bit, 68-byte trailer", RAW8, 1920, 1080, &kStandard, 2073668},
      {"12-bit", RAW12, 1920, 1080, &kStandard, 4147268},
      {"index 10 (12 bits) takes 2 bytes", GMCY12, 100, 10, nullptr, 2000},
      {"index 9 (8 bits) takes 1", GMCY8, 100, 10, nullptr, 1000},
      {"RGB888", RGB888, 100, 10, nullptr, 3000},
      {"YUV444", YUV444, 100, 10, nullptr, 3000},
      {"HDR formats take 2", HDR12HL, 100, 10, nullptr, 2000},
      {"packed 12-bit 1920 x 1200", RAW12PACK, 1920, 1200, &kStandard, 3456000 + 68},
      {"packed 12-bit, odd pixel count rounds down", RAW12PACK, 3, 1, nullptr, 4},
      {"packed 12-bit, odd pixel count rounded up to 16", RAW12PACK, 3, 1, nullptr, 16, {}, Packed12::kUp16},
      {"packed 12-bit, 10 pixels rounded up to 16", RAW12PACK, 10, 1, nullptr, 16, {}, Packed12::kUp16},
      {"packed 12-bit 720 x 540, trailer and 4 bytes", RAW12PACK, 720, 540, &kPlus4, 583200 + 68 + 4},
      {"region 100 x 50 at 16 bits", RAW16, 1920, 1080, &kFromEnd, 10068, RoiRect{8, 4, 108, 54}},
      {"region at its width", RAW16, 1920, 1080, &kStandard, 200 * 100 * 2 + 68, RoiRect{100, 10, 300, 110}},
      {"20 rows of the width and 4 bytes", RAW8, 100, 50, &kRows20Trailer4, 100 * 70 + 4},
      {"20 rows of the region's width, deep", RAW16, 1920, 1080, &kRows20Trailer4, 2 * 64 * 68 + 4,
       RoiRect{0, 0, 64, 48}},
      {"12 rows and 12 bytes", RAW8, 100, 50, &kRows12Trailer12, 100 * 62 + 12},
      {"preset 0 plus 4", RAW8, 100, 10, &kPresetPlus4, 1004},
      {"preset within the model's largest trailer plus 4", RAW8, 100, 10, &kPresetPlus4, 1000 + 68 + 4, {},
       Packed12::kDown, 68, 68},
      {"stale preset above the model's largest trailer", RAW8, 100, 10, &kPresetPlus4, std::nullopt, {},
       Packed12::kDown, 132, 68},
      {"preset plus 12", RAW16, 100, 10, &kPresetPlus12Last4, 2000 + 12 + 12, {}, Packed12::kDown, 12, 68},
      {"preset plus 20", RAW8, 100, 10, &kPresetPlus20, 1000 + 20, {}, Packed12::kDown, 0, 68},
      {"plain: width x height bytes whatever the format", RAW16, 100, 10, nullptr, 1000, RoiRect{0, 0, 8, 8},
       Packed12::kDown, 0, 0, true},
      {"plain, nothing to read", RAW8, 0, 10, nullptr, std::nullopt, {}, Packed12::kDown, 0, 0, true},
      {"empty region", RAW8, 1920, 1080, &kStandard, std::nullopt, RoiRect{100, 10, 100, 110}},
      {"inverted region", RAW8, 1920, 1080, &kStandard, std::nullopt, RoiRect{300, 10, 100, 110}},
      {"region past the right edge", RAW8, 1920, 1080, &kStandard, std::nullopt, RoiRect{0, 0, 1928, 1080}},
      {"region past the bottom", RAW8, 1920, 1080, &kStandard, std::nullopt, RoiRect{0, 0, 1920, 1081}},
      {"region above the top", RAW8, 1920, 1080, &kStandard, std::nullopt, RoiRect{0, -4, 1920, 1080}},
      // 64-bit count: no wrap for huge frames (the reader refuses them by their size).
      {"huge frame", RAW16, 70000, 70000, nullptr, uint64_t(70000) * 70000 * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlbFrame frame = RequestOf(c.format, nullptr);
    frame.trailer_length = c.preset;
    if (c.region) {
      // Both marks are set as in an active region, though the sizing itself looks at use_effective
      // alone.
      frame.region_active = frame.use_effective = 1;
      frame.effective = *c.region;
    }
    FrameReadPlan plan;
    plan.trailer = c.form;
    plan.packed12 = c.packed12;
    plan.preset_limit = c.preset_limit;
    plan.plain = c.plain;
    const std::optional<RawFrameSize> size = RawFrameBytes(frame, c.width, c.height, plan);
    // Both sides must agree on whether there is an answer before either is dereferenced below.
    ASSERT_EQ(size.has_value(), c.bytes.has_value());
    if (size) {
      EXPECT_EQ(size->bytes, *c.bytes);
    }
  }
}

// Fields placed where no read of the form reaches: refused before anything is read.
TEST(RawFrameBytes, FormsWhoseFieldsLieOutsideTheBytesRead) {
  // Each form breaks one rule of TrailerFits. A stamp at 61 needs 8 bytes where 7 are left, and a
  // flag byte at 68 is one past the last. The offsets near 2^32 would pass if the check added the
  // field's size in 32 bits. The last three have divisors that cannot divide: 0, a negative one,
  // and 0.5, whose whole part is 0 in integer arithmetic.
  const TrailerForm forms[] = {
      {.length = 4},  // counter at 48 of a 4-byte trailer
      {.length = 68, .stamp_at = 61},
      {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 2, .stamp_at = 12},  // 4 bytes from 2 before the end
      {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 0xFFFFFFFF},
      {.length = 68, .extra32_at = 64, .extra64_at = 72},
      {.length = 84, .gps_at = 64},
      {.length = 68, .gps_at = 0xFFFFFFF0},
      {.length = 68, .flag200_byte = 68},
      {.length = 68, .divisor = 0.0},
      {.length = 68, .divisor = -3.0},
      {.length = 68, .divisor = 0.5, .integer_quotient = true},
  };
  for (const TrailerForm& form : forms) {
    PlbFrame frame = RequestOf(RAW8, nullptr);
    FrameReadPlan plan;
    plan.trailer = &form;
    // The pointer difference prints the index of the failing form, which works because the loop
    // variable refers into the array.
    EXPECT_FALSE(RawFrameBytes(frame, 16, 16, plan).has_value()) << &form - forms;
  }
}

TEST(RawFrameRead, WaitLimits) {
  struct Case {
    const char* what;
    bool trigger;
    uint32_t exposure_bound_us;
    FrameWait wait;
    uint32_t ms;
  };
  // The first number is the wait in trigger mode, the second the allowance added to the exposure:
  // 1 s gives 1000 + 23000 = 24000 ms.
  const FrameWait long_readout{19999, 23000};
  // The hour is near the top of a 32-bit microsecond count, so it shows that the bound is divided
  // before anything is added: 3,600,000 + 3000 ms. The 999 us case shows that the division rounds
  // down to 0.
  const Case cases[] = {
      {"trigger mode", true, 100000, {}, kWaitForever},
      {"1 s", false, 1000000, {}, 4000},
      {"10 s", false, 10000000, {}, 13000},
      {"15 s", false, 15000000, {}, 18000},
      {"2,000,000 us", false, 2000000, {}, 5000},
      {"100,000 us", false, 100000, {}, 3100},
      {"below 1000 us", false, 999, {}, 3000},
      {"an hour", false, 3600000000u, {}, 3603000},
      {"long readout, trigger mode", true, 1000000, long_readout, 19999},
      {"long readout, 1 s", false, 1000000, long_readout, 24000},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameWaitLimitMs(c.trigger, c.exposure_bound_us, c.wait), c.ms) << c.what;
}

// ---- Trailer decoding ------------------------------------------------------------------

TEST(RawFrameRead, TrailerForms) {
  struct Field {
    // Counted from the start of the read, not from the trailer, so a counter at 48 behind 1000
    // pixel bytes is written at 1048.
    size_t at;  // in the bytes read
    uint64_t value;
    size_t size;
  };
  struct Case {
    const char* what;
    // A reference, so the forms used in the table have to outlive it; those in this test are
    // static.
    const TrailerForm& form;
    size_t bytes, trailer_at;
    std::vector<Field> fields;
    uint32_t seq;
    uint64_t timestamp;
    uint32_t flag;
    uint32_t luminance = 0;
    uint64_t focus_value = 0;
    uint8_t overclock = 0;
  };
  // 3000 us would be 148,659 ticks. With one tick less the quotient is about 2999.98, which must
  // come out as 2999.
  static constexpr TrailerForm kTruncates{.length = 68, .divisor = 49.553};
  static constexpr TrailerForm k7425{.length = 68, .divisor = 74.25};
  // The divisor is left at its default of 100, so this form and kDouble below differ just in the
  // kind of division.
  static constexpr TrailerForm kInteger{.length = 68, .integer_quotient = true};
  static constexpr TrailerForm kDouble{.length = 68};
  static constexpr TrailerForm kOverclock{.length = 68, .divisor = 74.25, .overclock_divisor = 115.0875};
  // The counter and stamp count from the end while the flag byte counts from the trailer's start,
  // so the two ways of counting meet in one form.
  static constexpr TrailerForm kDarkMark{.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20,
                                         .stamp_at = 12, .flag200_byte = 24};
  // 2^63 / 100 is 92,233,720,368,547,758.08. Doubles of that size are 16 apart, hence the expected
  // value ending in 760.
  const uint64_t top_bit = uint64_t{1} << 63;
  // Integer division gives 2^53 + 1 with 99 left over. As a double the count rounds up to 2^53 *
  // 100 + 256, since neighbours there are 128 apart, and the quotient lands on 2^53 + 2. The two
  // cases using this count therefore tell the two kinds of division apart.
  const uint64_t past_double = (uint64_t{1} << 53) * 100 + 199;  // a double cannot hold it
  // The expected flags are complete values, compared for equality: 0x3 for counter and stamp, 0x80
  // more with the further words, 0x200 more with the dark-frame byte set. For kLast4, 160 bytes
  // read put the counter at 156 and the stamp at 148.
  const Case cases[] = {
      {"counter 12,345,600 / 100", kStandard, 1068, 1000, {{1048, 5, 4}, {1056, 12345600, 8}}, 5, 123456, 0x3},
      {"from the end: 100,000,000 / 100", kFromEnd, 1068, 1000, {{1048, 9, 4}, {1056, 100000000, 8}}, 9, 1000000,
       0x3},
      {"49.553 truncates, never rounds", kTruncates, 68, 0, {{48, 6, 4}, {56, 148658, 8}}, 6, 2999, 0x3},
      {"1,000,000 / 74.25", k7425, 68, 0, {{48, 6, 4}, {56, 1000000, 8}}, 6, 13468, 0x3},
      {"96,002 ticks, counter in the last 4", kLast4, 160, 100, {{156, 77, 4}, {148, 96002, 8}}, 77, 1000, 0x3},
      {"a top bit converts as unsigned", kStandard, 68, 0, {{48, 6, 4}, {56, top_bit, 8}}, 6, 92233720368547760u, 0x3},
      {"integer quotient", kInteger, 68, 0, {{48, 6, 4}, {56, past_double, 8}}, 6, (uint64_t{1} << 53) + 1, 0x3},
      {"the same as a double", kDouble, 68, 0, {{48, 6, 4}, {56, past_double, 8}}, 6, (uint64_t{1} << 53) + 2, 0x3},
      {"overclock divisor", kOverclock, 68, 0, {{48, 6, 4}, {56, 1150875, 8}}, 6, 10000, 0x3, 0, 0, 1},
      {"overclock 0 keeps the divisor", kOverclock, 68, 0, {{48, 6, 4}, {56, 742500, 8}}, 6, 10000, 0x3},
      {"84-byte footer: words at 64 and 72", kExtended84, 84, 0,
       {{48, 3, 4}, {56, 104727, 8}, {64, 0xA1B2C3D4, 4}, {72, 0x1122334455667788, 8}}, 3, 1000, 0x83,
       0xA1B2C3D4, 0x1122334455667788},
      {"68-byte footer: words at 32 and 40", kExtended68, 68, 0,
       {{32, 0xCAFE, 4}, {40, 0xBEEF00000001, 8}, {48, 4, 4}, {56, 180000, 8}}, 4, 1000, 0x83, 0xCAFE,
       0xBEEF00000001},
      {"dark-frame byte set", kDarkMark, 68, 0, {{24, 1, 1}, {48, 2, 4}, {56, 100, 8}}, 2, 1, 0x203},
      {"dark-frame byte clear", kDarkMark, 68, 0, {{24, 0, 1}, {48, 2, 4}, {56, 100, 8}}, 2, 1, 0x3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBytes read(c.bytes);
    // Only the listed fields are written; the rest of the trailer keeps its filler.
    for (const Field& f : c.fields) read.Put(f.at, f.value, f.size);
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(c.form, read.bytes, c.trailer_at, c.overclock, info));
    EXPECT_EQ(info.seq, c.seq);
    EXPECT_EQ(info.timestamp, c.timestamp);
    EXPECT_EQ(info.flag, c.flag);
    EXPECT_EQ(info.luminance, c.luminance);
    EXPECT_EQ(info.focus_value, c.focus_value);
  }
}

// The 196-byte trailer with frame statistics: counter at 48, ticks at 56 at 104.727 a
// microsecond, words E, B, A, C, D at 64, 72, 88, 96, 104, the mean's sum at 8 over the
// factors at 120 and 128.
constexpr TrailerStatistics kStatistics196{
    .a_at = 88, .b_at = 72, .c_at = 96, .d_at = 104, .e_at = 64, .sum_at = 8, .factor_at = {120, 128}};
// The last factor ends at 132, well inside the 196 bytes. All statistics offsets count from the
// trailer's start.
constexpr TrailerForm kStatistics{.length = 196, .divisor = 104.727, .statistics = &kStatistics196};

TEST(RawFrameRead, StatisticsTrailerFillsTheValuesAndTheMean) {
  struct Case {
    const char* what;
    int64_t sum;
    uint32_t first, second;
    int64_t mean;
  };
  // The first sum is 1234 times 307,200 pixels. The last two cases sit on either side of the
  // signed limit: 0xFFFFFFFF squared is above it and answers -1, while 2^31 * (2^32 - 1) = 2^63 -
  // 2^31 is just below and goes into INT64_MAX once.
  const Case cases[] = {
      {"a mean of 1234", 1234ll * 640 * 480, 640, 480, 1234},
      {"a negative sum divides as signed", -1000, 10, 10, -10},
      {"a first factor of 0", 500, 0, 480, -1},
      {"a second factor of 0", 500, 640, 0, -1},
      {"a product past the signed range", INT64_MAX, 0xFFFFFFFFu, 0xFFFFFFFFu, -1},
      {"the largest product that divides", INT64_MAX, 0x80000000u, 0xFFFFFFFFu, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBytes read(1000 + 196);
    // The trailer starts at 1000, so each address is that plus the form's offset. 1,047,270 ticks
    // at 104.727 make 10,000 us.
    read.Put(1000 + 8, uint64_t(c.sum), 8).U32(1000 + 48, 7).U64(1000 + 56, 1047270).U32(1000 + 64, 0xE0E0E0E0);
    // The values at 96 and 104 are 2 bytes wide with filler behind them, so reading 4 bytes would
    // not give 250.
    read.U32(1000 + 72, 20000).U32(1000 + 88, 0xA0A0A0A0).Put(1000 + 96, 250, 2).Put(1000 + 104, 0xD0D0, 2);
    read.U32(1000 + 120, c.first).U32(1000 + 128, c.second);
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(kStatistics, read.bytes, 1000, 0, info));
    // 0x3 for counter and stamp plus the four bits of value_a, expo_time, expo_gain and value_d.
    // The bits do not depend on the mean: they are set even when it is -1.
    EXPECT_EQ(info.flag, 0x3Fu);
    EXPECT_EQ(info.seq, 7u);
    EXPECT_EQ(info.timestamp, 10000u);
    EXPECT_EQ(info.value_a, 0xA0A0A0A0u);
    EXPECT_EQ(info.expo_time, 20000u);
    EXPECT_EQ(info.expo_gain, 250);
    EXPECT_EQ(info.value_d, 0xD0D0);
    EXPECT_EQ(info.value_e, 0xE0E0E0E0u);
    EXPECT_EQ(info.mean, c.mean);
  }
  // The zero check comes before the division, so two zero factors answer like one.
  EXPECT_EQ(TrailerMean(7, 0, 0), -1);
}

TEST(RawFrameRead, StatisticsOutsideTheTrailerAreNeverRead) {
  // A 4-byte factor at 193 would end at 197, one byte past the trailer.
  static constexpr TrailerStatistics kPastTheEnd{.sum_at = 8, .factor_at = {120, 193}};
  // Adding 4 to this offset in 32 bits gives 0, so a check written as a 32-bit sum would let it
  // through.
  static constexpr TrailerStatistics kFarAway{.a_at = 0xFFFFFFFC, .factor_at = {120, 128}};
  // The third form uses a good layout with too short a trailer: its second factor starts at 128,
  // exactly where the trailer ends.
  const TrailerForm forms[] = {{.length = 196, .statistics = &kPastTheEnd}, {.length = 196, .statistics = &kFarAway},
                               {.length = 128, .statistics = &kStatistics196}};
  for (const TrailerForm& form : forms) {
    SCOPED_TRACE(&form - forms);
    PlbFrame frame = RequestOf(RAW8, nullptr);
    FrameReadPlan plan;
    plan.trailer = &form;
    EXPECT_FALSE(RawFrameBytes(frame, 16, 16, plan).has_value());
    // 256 is the 16 x 16 pixels at one byte each, the same request that was refused above.
    FrameBytes read(256 + form.length);
    PlbFrameInfo info;
    EXPECT_FALSE(DecodeTrailer(form, read.bytes, 256, 0, info));
    // Sizing and decoding each refuse on their own, and a refused decode must not have set a bit
    // on the way.
    EXPECT_EQ(info.flag, 0u);
  }
}

TEST(RawFrameRead, PositionBlockOnlyWhenTheParserTakesIt) {
  // A `present` of 0 yields a block the parser turns down; the rest of the trailer is the same in
  // both rounds.
  for (const uint8_t present : {1, 0}) {
    SCOPED_TRACE(int(present));
    FrameBytes read(1132);
    read.U32(1048, 12).U64(1056, 500);
    const std::vector<uint8_t> block = GpsBlock(present);
    // 1000 pixel bytes plus the form's gps_at of 64.
    std::memcpy(read.bytes.data() + 1064, block.data(), block.size());
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(kWithGps, read.bytes, 1000, 0, info));
    // Counter and time stamp are valid either way; the position only with a block.
    EXPECT_EQ(info.seq, 12u);
    // 500 ticks over the default divisor of 100.
    EXPECT_EQ(info.timestamp, 5u);
    EXPECT_EQ(info.flag & 0x3, 0x3u);
    EXPECT_EQ(info.flag & kFrameInfoGps, present != 0 ? kFrameInfoGps : 0u);
    EXPECT_EQ(info.gps.satellites, present != 0 ? 8u : 0u);
    // The latitude is in millionths of a degree: 45 degrees 30 minutes is 45.5, so 45,500,000.
    // After a rejected block it stays 0.
    EXPECT_EQ(info.gps.latitude, present != 0 ? 45500000 : 0);
  }
}

TEST(RawFrameRead, FormsThatReadButDoNotDecode) {
  for (const TrailerForm* form : {&kUndecoded52, &kUndecoded20, &kPresetPlus4}) {
    FrameBytes read(200);
    PlbFrameInfo info;
    // Set to values that the filler cannot produce, so that a write by the decoder would show.
    info.seq = 41;
    info.timestamp = 410;
    info.flag = kFrameInfoStill;
    EXPECT_FALSE(DecodeTrailer(*form, read.bytes, 100, 0, info));
    EXPECT_EQ(info.seq, 41u);
    EXPECT_EQ(info.timestamp, 410u);
    EXPECT_EQ(info.flag, kFrameInfoStill);
  }
}

// ---- Forms chosen by the FPGA version word -------------------------------------------

constexpr VersionedTrailer kTrailerFrom0300[] = {
    {0, kUndecoded20},
    {0x0300, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 118.8}},
};
// The decoding form holds for a window of versions only: the row at 0x1000 ends it again. The
// cases probe both edges, 0x02FF against 0x0300 and 0x0FFF against 0x1000.
constexpr VersionedTrailer kTrailer60Window[] = {
    {0, kUndecoded52},
    {0x0300, {.length = 60, .from = FieldFrom::kBytesEnd, .counter_at = 4, .stamp_at = 12, .divisor = 96.002}},
    {0x1000, kUndecoded52},
};
// The rows differ in nothing but the divisor, so the time stamp alone shows which one was taken.
constexpr VersionedTrailer kDivisorFrom0421[] = {
    {0, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 180.0}},
    {0x0421, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 150.0}},
};
// The second row has no overclock divisor, so from 0x0307 on the overclock level changes nothing.
constexpr VersionedTrailer kOverclockBelow0307[] = {
    {0, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 74.25,
         .overclock_divisor = 115.0875}},
    {0x0307, {.length = 68, .from = FieldFrom::kBytesEnd, .counter_at = 20, .stamp_at = 12, .divisor = 100.0}},
};
// The rows differ in length and in the counter's place, so a wrong choice shows in the bytes asked
// for as well as in the counter.
constexpr VersionedTrailer kOldFpga60[] = {
    {0, kLast4},
    {0x0300, kFromEnd},
};

TEST(RawFrameRead, FormsChosenByTheVersionWord) {
  struct Case {
    const char* what;
    std::span<const VersionedTrailer> forms;
    uint16_t version;
    uint8_t overclock;
    uint32_t trailer;            // bytes after the 100 x 10 8-bit pixels
    std::optional<size_t> seq_from_end;  // where the camera puts its counter; none: no counter
    uint64_t ticks;
    uint64_t timestamp;
  };
  // The two cases at 0x0420 and 0x0421 use the same 1,800,000 ticks, which are 10,000 us at 180
  // and 12,000 us at 150. The trailer column is also what the request must carry afterwards, even
  // for forms that do not decode.
  const Case cases[] = {
      {"20 bytes below 0x0300", kTrailerFrom0300, 0x02FF, 0, 20, std::nullopt, 0, 0},
      {"68 bytes from 0x0300", kTrailerFrom0300, 0x0300, 0, 68, 20, 118800, 1000},
      {"52 bytes below 0x0300", kTrailer60Window, 0x02FF, 0, 52, std::nullopt, 0, 0},
      {"60 bytes from 0x0300", kTrailer60Window, 0x0300, 0, 60, 4, 96002, 1000},
      {"60 bytes at 0x0FFF", kTrailer60Window, 0x0FFF, 0, 60, 4, 96002, 1000},
      {"52 bytes again at 0x1000", kTrailer60Window, 0x1000, 0, 52, std::nullopt, 0, 0},
      {"180.0 at 0x0420", kDivisorFrom0421, 0x0420, 0, 68, 20, 1800000, 10000},
      {"150.0 at 0x0421", kDivisorFrom0421, 0x0421, 0, 68, 20, 1800000, 12000},
      {"115.0875 at 0x0306 with overclock 1", kOverclockBelow0307, 0x0306, 1, 68, 20, 1150875, 10000},
      {"74.25 at 0x0306 without overclock", kOverclockBelow0307, 0x0306, 0, 68, 20, 742500, 10000},
      {"100.0 at 0x0307 whatever the overclock", kOverclockBelow0307, 0x0307, 1, 68, 20, 1000000, 10000},
      {"old FPGA: 60 bytes, counter in the last 4, 96.002", kOldFpga60, 0x02FF, 0, 60, 4, 96002, 1000},
      {"new FPGA: 68 bytes", kOldFpga60, 0x0300, 0, 68, 20, 100000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> buffer(4096, 0);
    uint32_t asked = 0;
    const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t) {
      asked = bytes;
      FrameBytes camera(bytes);
      // The stamp is 12 bytes from the end in each decoding form of these tables, so only the
      // counter's place varies by case.
      if (c.seq_from_end) camera.U32(bytes - *c.seq_from_end, 31).U64(bytes - 12, c.ticks);
      std::memcpy(data, camera.bytes.data(), bytes);
      return 1;
    };
    PlbFrame frame = RequestOf(RAW8, buffer.data());
    // A start value that the fake camera does not send, to tell an untouched counter from a
    // decoded one.
    frame.info.seq = 5;
    const FrameReadPlan plan = TrailerPlan(c.forms, c.version, c.overclock);
    ASSERT_EQ(ReadRawFrameWith(read, frame, 100, 10, plan), 1);
    EXPECT_EQ(asked, 1000 + c.trailer);
    EXPECT_EQ(frame.trailer_length, c.trailer);
    if (c.seq_from_end) {
      EXPECT_EQ(frame.info.flag, 0x3u);
      EXPECT_EQ(frame.info.seq, 31u);
      EXPECT_EQ(frame.info.timestamp, c.timestamp);
    } else {
      // The read still answers 1 for such a form; a missing flag is the one sign that the counter
      // is not from this frame.
      EXPECT_EQ(frame.info.flag, 0u);  // no sequence number reported
      EXPECT_EQ(frame.info.seq, 5u);
    }
  }
}

TEST(RawFrameRead, VersionRowsAndTheirBound) {
  // No rows at all is a valid table and means frames without a trailer.
  EXPECT_EQ(TrailerFor({}, 0x0300), nullptr);
  constexpr VersionedTrailer kFromOnly0200[] = {{0x0200, kStandard}};
  EXPECT_EQ(TrailerFor(kFromOnly0200, 0x01FF), nullptr);
  // The address is compared, since the answer has to point into the table itself and not at a
  // copy.
  EXPECT_EQ(TrailerFor(kFromOnly0200, 0x0200), &kFromOnly0200[0].form);
  // Versions past the last row stay with the last row.
  EXPECT_EQ(TrailerFor(kTrailer60Window, 0xFFFF), &kTrailer60Window[2].form);
  EXPECT_EQ(LargestTrailer(kTrailer60Window), 60u);
  // A form's further bytes count: 68 + 4 outweighs a plain 68.
  constexpr VersionedTrailer kWithExtra[] = {{0, kPlus4}, {0x0300, kStandard}};
  EXPECT_EQ(LargestTrailer(kWithExtra), 72u);
  // The plan carries the same bound that LargestTrailer gives, which RawFrameBytes later holds a
  // request's preset length against.
  EXPECT_EQ(TrailerPlan(kWithExtra, 0x0100).preset_limit, 72u);
}

// ---- The reader --------------------------------------------------------------------------

// A 100 x 50 region at 16 bits reads 10,068 bytes, with
// the counter at 10,048 and the time stamp at 10,056.
TEST(RawFrameRead, RegionFrameWithFieldsFromTheEnd) {
  std::vector<uint8_t> buffer(10068);
  uint32_t asked = 0;
  const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t) {
    asked = bytes;
    FrameBytes camera(bytes);
    // 20 and 12 bytes before the end of 10,068.
    camera.U32(10048, 1234).U64(10056, 1000000);
    std::memcpy(data, camera.bytes.data(), bytes);
    return 1;
  };
  PlbFrame frame = RequestOf(RAW16, buffer.data());
  frame.region_active = frame.use_effective = 1;
  // Right and bottom are exclusive: 300 - 200 by 150 - 100 gives 100 x 50 pixels, 10,000 bytes at
  // 16 bits.
  frame.effective = {200, 100, 300, 150};
  FrameReadPlan plan;
  plan.trailer = &kFromEnd;
  // The capacity equals the frame's size exactly, which must be accepted.
  plan.capacity = buffer.size();
  ASSERT_EQ(ReadRawFrameWith(read, frame, 1920, 1080, plan), 1);
  EXPECT_EQ(asked, 10068u);
  EXPECT_EQ(frame.info.seq, 1234u);
  EXPECT_EQ(frame.info.timestamp, 10000u);
}

// Every frame the camera sends carries a position block: a result other than 1 sets
// neither 0x3 nor the position flag, and leaves counter and time stamp as they were.
TEST(RawFrameRead, ReadCountsAndResults) {
  struct Case {
    const char* what;
    bool still;
    uint8_t still_reads;
    // One answer per read. The lambda takes them with a checked access, so a read beyond the
    // script throws instead of returning something made up.
    std::vector<int32_t> answers;
    int32_t result;
    size_t reads;
    uint32_t seq;  // 7: the request's own, untouched
    // 0x8000 is the still mark the request comes with, 0x3 counter and stamp, 0x40 the position
    // block: together 0x8043.
    uint32_t flag;
  };
  // In the case answering {1, 0}, the call returns 0 although the first read was decoded, so the
  // request keeps counter 101 and its flags. With {1, 1} the second frame overwrites the first and
  // leaves 102.
  const Case cases[] = {
      {"one frame", false, 1, {1}, 1, 1, 101, 0x8043},
      {"nothing yet", false, 1, {0}, 0, 1, 7, 0x8000},
      {"a time-out in the middle", false, 1, {-3}, -3, 1, 7, 0x8000},
      {"a failure", false, 1, {-1}, -1, 1, 7, 0x8000},
      {"a live frame of a two-read model reads once", false, 2, {1}, 1, 1, 101, 0x8043},
      {"two reads: the second frame answers", true, 2, {1, 1}, 1, 2, 102, 0x8043},
      {"two reads: a first read of 0 ends the call", true, 2, {0}, 0, 1, 7, 0x8000},
      {"two reads: a first failure ends the call", true, 2, {-2}, -2, 1, 7, 0x8000},
      {"two reads: the second read's answer", true, 2, {1, 0}, 0, 2, 101, 0x8043},
      {"a still of a one-read model", true, 1, {1}, 1, 1, 101, 0x8043},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> buffer(1132);
    size_t reads = 0;
    const std::vector<uint8_t> block = GpsBlock(1);
    const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t) {
      const int32_t answer = c.answers.at(reads++);
      FrameBytes camera(bytes);
      // `reads` has already gone up by one here, so the first frame counts 101. The ticks are 100
      // times the counter, so after division by 100 the stamp equals the counter.
      camera.U32(1048, uint32_t(100 + reads)).U64(1056, 100 * (100 + reads));
      std::memcpy(camera.bytes.data() + 1064, block.data(), block.size());
      // The bytes are delivered even when the answer is 0 or negative, so the untouched info
      // proves that the reader went by the answer and not by the buffer.
      std::memcpy(data, camera.bytes.data(), bytes);
      return answer;
    };
    PlbFrame frame = RequestOf(RAW8, buffer.data());
    frame.still = c.still ? 1 : 0;
    frame.info.seq = 7;
    frame.info.timestamp = 70;
    // The mark has to survive both a decoded frame and a failed read.
    frame.info.flag = kFrameInfoStill;
    FrameReadPlan plan;
    plan.trailer = &kWithGps;
    plan.still_reads = c.still_reads;
    EXPECT_EQ(ReadRawFrameWith(read, frame, 100, 10, plan), c.result);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(frame.info.seq, c.seq);
    EXPECT_EQ(frame.info.timestamp, c.seq == 7 ? 70u : uint64_t(c.seq));
    EXPECT_EQ(frame.info.flag, c.flag);
  }
}

TEST(RawFrameRead, RefusesWithoutReadingOrWriting) {
  struct Case {
    const char* what;
    uint8_t format;
    uint32_t width, height;
    const TrailerForm* form;
    uint64_t capacity;
    std::optional<RoiRect> region = std::nullopt;
    uint32_t preset = 0;
    bool no_buffer = false;
    uint64_t buffer_capacity = 0;  // the request's own
  };
  static constexpr TrailerForm kTrailer60{.length = 60, .counter_at = 56, .stamp_at = 48, .divisor = 102.86};
  // The counter and stamp stay at their defaults of 48 and 56, far outside 8 bytes.
  static constexpr TrailerForm kCounterOutside{.length = 8};
  // A frame of 8 x 4 at 2 bytes with 60 trailer bytes takes 124, and the capacities given are 123.
  // In the second of these cases the plan would allow the frame and the request's own limit has to
  // stop it. The region's right edge of 5448 is past the width of 5440. A preset of 132 is above
  // the limit of 68 set below.
  const Case cases[] = {
      {"an empty region", RAW8, 8, 4, &kStandard, 0, RoiRect{0, 0, 0, 0}},
      {"a region past the frame's right edge", RAW8, 5440, 3648, &kTrailer60, 0, RoiRect{8, 0, 5448, 3648}},
      {"one byte more than the buffer", RAW12, 8, 4, &kTrailer60, 8 * 4 * 2 + 60 - 1},
      {"one byte more than the request's buffer, the plan's larger", RAW12, 8, 4, &kTrailer60, 1 << 20,
       std::nullopt, 0, false, 8 * 4 * 2 + 60 - 1},
      {"a frame past 32 bits of length", RAW16, 70000, 70000, nullptr, 0},
      {"a stale preset trailer length", RAW8, 8, 4, &kPresetPlus20, 0, std::nullopt, 132},
      {"a counter outside the trailer", RAW8, 8, 4, &kCounterOutside, 0},
      {"no buffer", RAW8, 8, 4, &kStandard, 0, std::nullopt, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int reads = 0;
    // Counts its calls and claims success, so an unwanted read would change both the result and
    // the count.
    const RawRead read = [&](uint8_t*, uint32_t, uint32_t) { return ++reads, 1; };
    std::vector<uint8_t> buffer(256, 0x5A);
    PlbFrame frame = RequestOf(c.format, c.no_buffer ? nullptr : buffer.data());
    frame.capacity = c.buffer_capacity;
    frame.trailer_length = c.preset;
    frame.info.seq = 7;
    if (c.region) {
      frame.region_active = frame.use_effective = 1;
      frame.effective = *c.region;
    }
    FrameReadPlan plan;
    plan.trailer = c.form;
    plan.capacity = c.capacity;
    plan.preset_limit = 68;
    EXPECT_EQ(ReadRawFrameWith(read, frame, c.width, c.height, plan), -1);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(frame.info.seq, 7u);
    // A storing form would have put its own length here. Keeping the old one shows that the
    // refusal comes before the update.
    EXPECT_EQ(frame.trailer_length, c.preset);
    EXPECT_EQ(std::vector<uint8_t>(256, 0x5A), buffer);
  }
}

TEST(RawFrameRead, TheBufferExactlyHoldsTheFrame) {
  int reads = 0;
  const RawRead read = [&](uint8_t*, uint32_t, uint32_t) { return ++reads, 1; };
  // 64 pixel bytes plus 60, so 124 in all; the refusal test has the same frame with one byte less.
  std::vector<uint8_t> small(8 * 4 * 2 + 60);
  PlbFrame frame = RequestOf(RAW12, small.data());
  static constexpr TrailerForm kTrailer60{.length = 60, .counter_at = 56, .stamp_at = 48, .divisor = 102.86};
  FrameReadPlan plan{&kTrailer60};
  plan.capacity = small.size();
  EXPECT_EQ(ReadRawFrameWith(read, frame, 8, 4, plan), 1);
  EXPECT_EQ(reads, 1);
  plan.capacity = 0;
  // Now the plan's limit is unknown (0) and the request's own is the one that must accept an exact
  // fit.
  frame.capacity = small.size();
  EXPECT_EQ(ReadRawFrameWith(read, frame, 8, 4, plan), 1);
  EXPECT_EQ(reads, 2);
}

// A form that keeps the request's trailer length leaves it; a storing form sets it.
TEST(RawFrameRead, StoredAndKeptTrailerLengths) {
  std::vector<uint8_t> buffer(2048);
  const RawRead read = [](uint8_t*, uint32_t, uint32_t) { return 1; };
  PlbFrame frame = RequestOf(RAW8, buffer.data());
  // The one request goes through three reads, and each step starts from the length the step before
  // left behind: 12 kept, then 68 stored, then 0 without a trailer.
  frame.trailer_length = 12;
  FrameReadPlan plan;
  plan.trailer = &kPresetPlus20;
  plan.preset_limit = 68;
  // The preset form reads 1000 + 12 + 20 bytes, which the 2048-byte buffer holds.
  ASSERT_EQ(ReadRawFrameWith(read, frame, 100, 10, plan), 1);
  EXPECT_EQ(frame.trailer_length, 12u);
  plan.trailer = &kStandard;
  ASSERT_EQ(ReadRawFrameWith(read, frame, 100, 10, plan), 1);
  EXPECT_EQ(frame.trailer_length, 68u);
  plan.trailer = nullptr;
  ASSERT_EQ(ReadRawFrameWith(read, frame, 100, 10, plan), 1);
  EXPECT_EQ(frame.trailer_length, 0u);
}

// A region below the sensor's smallest window is delivered at the aligned size: the
// read asks for the aligned window's bytes, not the region asked for.
TEST(RawFrameRead, ReadsTheAlignedWindow) {
  uint32_t asked = 0;
  const RawRead read = [&](uint8_t*, uint32_t bytes, uint32_t) { return asked = bytes, 1; };
  std::vector<uint8_t> buffer(720 * 544);
  PlbFrame frame;
  frame.data = buffer.data();
  frame.pixel_format = RAW8;
  frame.region_active = 1;
  // The region asked for is 336 wide, the aligned one below 360. The two widths give different
  // byte counts, so the size asked for shows which one was used.
  frame.region = {0, 0, 336, 272};
  frame.use_effective = 1;
  frame.effective = {0, 0, 360, 272};
  // An empty plan means no trailer and no known capacity, so the count is the pixels alone.
  ASSERT_EQ(ReadRawFrameWith(read, frame, 720, 544, {}), 1);
  EXPECT_EQ(asked, 360u * 272u);
  // A region whose aligned window covers the whole frame reads the whole frame.
  frame.use_effective = 0;
  // region_active is still 1 here. Just use_effective was cleared, and that alone returns the
  // count to the full frame.
  ASSERT_EQ(ReadRawFrameWith(read, frame, 720, 544, {}), 1);
  EXPECT_EQ(asked, 720u * 544u);
}

// ---- Against simulated cameras -------------------------------------------------------

struct RawFrameSimTest : CUsbSimTest {};

// The trigger-count cameras hold every frame while their count register is 0; the
// drivers' video mode writes 0xFFFF (streams continuously), and so does a test that
// reads frames without a driver.
void StreamContinuously(camsim::SimCamera& cam, CUsb& usb) {
  const camsim::FrameProfile& f = *cam.profile().frame;
  // A camera without such a register needs no write.
  if (f.gate_register == camsim::kNoRegister) return;
  // A failed assertion leaves only this helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_EQ(f.gate_space, camsim::Space::kRegister) << "an FPGA register of request 0x0B";
  ASSERT_EQ(usb.WriteFpgaRegister(uint16_t(f.gate_register), 0xFFFF), S_OK);
}

TEST_F(RawFrameSimTest, FramesCarryConsecutiveCountersAndTimeStamps) {
  static constexpr TrailerForm k180{.length = 68, .divisor = 180.0};
  static constexpr TrailerForm k10041{.length = 68, .divisor = 100.41};
  // In this 60-byte form the stamp at 48 comes before the counter at 56, the reverse of the other
  // two.
  static constexpr TrailerForm k10286{.length = 60, .counter_at = 56, .stamp_at = 48, .divisor = 102.86};
  struct Case {
    const char* model;
    const TrailerForm& trailer;
  };
  const Case cases[] = {{"SIM-M15D3", k180}, {"SIM-M15CE", k10041}, {"SIM-M15BA", k10286}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(c.model));
    camsim::FrameStream::Settings settings;
    // Start from the model's own profile and then replace the geometry alone, so the trailer stays
    // the model's.
    settings.frame = *cam.profile().frame;
    settings.frame.geometry = {64, 48, camsim::PixelEncoding::kRaw8, 8};  // small frames, the model's trailer
    camsim::FrameStream stream(cam, settings);
    HRESULT hr = S_OK;
    auto usb = Open(cam, hr);
    ASSERT_EQ(hr, S_OK);
    stream.Start();
    ASSERT_NO_FATAL_FAILURE(StreamContinuously(cam, *usb));
    // Exactly one frame at one byte per pixel. The sizing must agree with the simulated camera's
    // frame length.
    std::vector<uint8_t> buffer(64 * 48 + c.trailer.length);
    const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t wait) {
      return UsbGrabFrame(*usb, FrameReadSettings{}, data, nullptr, bytes, wait, 0, nullptr);
    };
    std::vector<PlbFrameInfo> infos;
    for (int i = 0; i < 3; ++i) {
      // A new request each time, so a counter left from the frame before cannot pass as a decoded
      // one.
      PlbFrame frame;
      frame.data = buffer.data();
      // The plan's first two members are the trailer and the wait: 100,000 us of exposure gives
      // 3100 ms.
      ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, {&c.trailer, FrameWaitLimitMs(false, 100000)}), 1);
      EXPECT_EQ(frame.trailer_length, c.trailer.length);
      infos.push_back(frame.info);
    }
    stream.Stop();
    // The device is closed at the end of each case, before the next model is plugged in.
    usb.reset();
    for (size_t i = 1; i < infos.size(); ++i) {
      // The step must be exactly 1, so a frame lost or read twice between two calls fails here.
      EXPECT_EQ(infos[i].seq, infos[i - 1].seq + 1);
      // 33 ms apart on the camera's clock.
      EXPECT_NEAR(double(infos[i].timestamp - infos[i - 1].timestamp), 33000.0, 50.0);
    }
  }
}

TEST_F(RawFrameSimTest, PositionBlockOfTheReceiverModel) {
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIM-M157C-GPS"));
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.frame.geometry = {64, 48, camsim::PixelEncoding::kRaw8, 8};
  camsim::FrameStream stream(cam, settings);
  HRESULT hr = S_OK;
  auto usb = Open(cam, hr);
  ASSERT_EQ(hr, S_OK);
  stream.Start();
  ASSERT_NO_FATAL_FAILURE(StreamContinuously(cam, *usb));
  std::vector<uint8_t> buffer(64 * 48 + 132);
  PlbFrame frame;
  frame.data = buffer.data();
  // Trailer and a wait of 5000 ms; the rest of the plan stays at its defaults, so no capacity is
  // checked.
  const FrameReadPlan plan{&kWithGps, 5000};
  const RawRead read = [&](uint8_t* data, uint32_t bytes, uint32_t wait) {
    return UsbGrabFrame(*usb, FrameReadSettings{}, data, nullptr, bytes, wait, 0, nullptr);
  };
  ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, plan), 1);
  // The second read goes into the same request and replaces the first frame's counter and stamp,
  // so the values checked below are those of the second frame.
  ASSERT_EQ(ReadRawFrameWith(read, frame, 64, 48, plan), 1);
  stream.Stop();
  usb.reset();
  // The longer trailer is read whole: its counter and clock are in place, and an
  // empty position block (no fix) sets no position flag.
  EXPECT_EQ(frame.trailer_length, 132u);
  // The first frame is counted 0, so the second carries 1.
  EXPECT_EQ(frame.info.seq, 1u);
  EXPECT_NEAR(double(frame.info.timestamp), 66000.0, 1000.0);  // the second frame, due at 66 ms
  EXPECT_EQ(frame.info.flag & kFrameInfoGps, 0u);
}

}  // namespace
}  // namespace ostrel
