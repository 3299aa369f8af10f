// The shared processor set-up and trailers of the cameras with on-camera processing:
// the enable decision over the configuration's "isp" value and the raw option into
// both set-up forms; the version range by lower bound (0x0200, 0x0202), 0x0FFF and
// 0x1000, with the trailer, the codes and 0xEE00 it chooses; a refused write in either
// form; the frame's byte count and its time stamp and sequence number.
#include "models/common/onboard_isp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "base/plbase/pixel_formats.h"
#include "models/frame/raw_frame.h"
#include "models/frame/step_list_test_support.h"

namespace ostrel::models::onboard_isp {
namespace {

using ostrel::testing::Join;

constexpr ProcessorRow kBound0202{.lower = 0x0202, .codes = {4, 2}, .clock_mhz = 96.002};
constexpr ProcessorRow kLegacyCodes{.codes = {4, 4}, .legacy = {1, 1}, .clock_mhz = 96.002};
constexpr ProcessorRow kIndexCodes{.codes = {4, 4}, .index_codes = {2, 2}, .legacy = {2, 2}, .clock_mhz = 87.274};
constexpr ProcessorRow kLong{.codes = {4, 4}, .trailer_length = 68, .clock_mhz = 100.0};
constexpr ProcessorRow kUnranged{.ranged = false, .codes = {4, 1}, .clock_mhz = 102.86};

class IspSetup : public ostrel::testing::StepListSimTest {
 protected:
  std::string Standard(uint16_t enable, bool in_range, DoneWrite done, HRESULT& hr) {
    log.Start();
    hr = IspSetupStandard(device->Port(), enable, {4, 2}, in_range, done);
    return log.Render();
  }
  std::string Written(uint16_t enable, IspCodes codes, bool in_range, HRESULT& hr) {
    log.Start();
    hr = IspSetupWritten(device->Port(), enable, codes, in_range);
    return log.Render();
  }
};

constexpr const char* kCodes42 = "W reg 0xFA00 0x0001\nW reg 0xF400 0x0004\nW reg 0xF600 0x0002\n";

// "isp" 1 forces the processor on and -1 off; any other value follows the raw option.
// Either way the rest of the set-up is written.
TEST_F(IspSetup, TheEnableFollowsTheIspValueAndTheRawOption) {
  const struct {
    int32_t isp;
    bool raw;
    uint16_t enable;
  } cases[] = {{-1, false, 0}, {-1, true, 0}, {0, false, 1}, {0, true, 0}, {1, true, 1}, {1, false, 1}, {7, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "isp " << c.isp << (c.raw ? ", raw" : ""));
    Implcfg config("TestCam", "");
    config.isp = c.isp;
    config.raw = c.raw;
    const uint16_t enable = IspEnableDecision(&config);
    EXPECT_EQ(enable, c.enable);
    const std::string f200 = c.enable ? "W reg 0xF200 0x0001\n" : "W reg 0xF200 0x0000\n";
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Standard(enable, false, DoneWrite::kAnswered, hr), Join({f200, kCodes42, "W reg 0xEE00 0x0001\n"}));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Written(enable, {4, 2}, true, hr), Join({f200, kCodes42, "W reg 0xEE00 0x0001\n"}));
    EXPECT_EQ(hr, S_OK);
  }
  EXPECT_EQ(IspEnableDecision(nullptr), 1u);  // no configuration: the default, on
}

TEST_F(IspSetup, TheDoneRegisterByFormAndRange) {
  const std::string head = Join({"W reg 0xF200 0x0001\n", kCodes42});
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Standard(1, false, DoneWrite::kAnswered, hr), head + "W reg 0xEE00 0x0001\n");
  EXPECT_EQ(Standard(1, true, DoneWrite::kInRangeUnchecked, hr), head + "W reg 0xEE00 0x0001\n");
  EXPECT_EQ(Standard(1, false, DoneWrite::kInRangeUnchecked, hr), head);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Written(1, {4, 2}, false, hr), head);
  EXPECT_EQ(hr, S_OK);
}

// A refused write ends either form with its failure and 0xEE00 unwritten; the
// model-written form used to carry on and report success.
TEST_F(IspSetup, TheFirstRefusedWriteEndsEitherFormWithoutTheDoneRegister) {
  for (uint32_t refused = 0; refused < 4; ++refused) {
    SCOPED_TRACE(::testing::Message() << "write " << refused << " refused");
    for (const bool written : {false, true}) {
      camsim::Faults faults;
      faults.stall_after = refused;
      faults.stall_next = 1;
      cam->SetFaults(faults);
      HRESULT hr = S_OK;
      const std::string ran = written ? Written(1, {4, 2}, true, hr) : Standard(1, true, DoneWrite::kAnswered, hr);
      cam->SetFaults({});
      EXPECT_TRUE(FAILED(hr)) << ran;
      EXPECT_EQ(ran.find("0xEE00"), std::string::npos) << ran;
    }
  }
  // The done register's own refusal is the step's answer.
  camsim::Faults faults;
  faults.stall_after = 4;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  HRESULT hr = S_OK;
  (void)Written(1, {4, 2}, true, hr);
  EXPECT_TRUE(FAILED(hr));
}

// ---- Version range, codes and trailers -------------------------------------------------

TEST(IspVersionRange, TheWordChoosesTrailerCodesAndTimeStamps) {
  const struct {
    const char* name;
    const ProcessorRow& row;
    uint16_t version;
    uint8_t index;
    bool in_range;
    IspCodes codes;
    uint32_t trailer;
  } cases[] = {
      {"bound 0x0202: 0x0201", kBound0202, 0x0201, 0, false, {4, 2}, 52},
      {"bound 0x0202: 0x0202", kBound0202, 0x0202, 0, true, {4, 2}, 60},
      {"bound 0x0202: 0x0FFF", kBound0202, 0x0FFF, 1, true, {4, 2}, 60},
      {"bound 0x0202: 0x1000", kBound0202, 0x1000, 0, false, {4, 2}, 52},
      {"legacy codes: 0x01FF", kLegacyCodes, 0x01FF, 0, false, {1, 1}, 52},
      {"legacy codes: 0x0200", kLegacyCodes, 0x0200, 0, true, {4, 4}, 60},
      {"legacy codes: 0xFFFF", kLegacyCodes, 0xFFFF, 0, false, {1, 1}, 52},
      {"legacy codes: word 0", kLegacyCodes, 0, 1, false, {1, 1}, 52},
      {"index codes: index 0", kIndexCodes, 0x0300, 0, true, {4, 4}, 60},
      {"index codes: index 1", kIndexCodes, 0x0300, 1, true, {2, 2}, 60},
      {"index codes: out of range", kIndexCodes, 0x0100, 0, false, {2, 2}, 52},
      {"68 bytes in range", kLong, 0x0FFF, 0, true, {4, 4}, 68},
      {"68 bytes: 0x1000", kLong, 0x1000, 0, false, {4, 4}, 52},
      {"no range test: word 0", kUnranged, 0, 0, true, {4, 1}, 60},
      {"no range test: 0x1000", kUnranged, 0x1000, 1, true, {4, 1}, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VersionInRange(c.row, c.version), c.in_range);
    EXPECT_EQ(CodesOf(c.row, c.version, c.index), c.codes);
    const IspTrailerRows rows = IspTrailers(c.row);
    const FrameReadPlan plan = TrailerPlan(rows, c.version);
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, c.trailer);
    EXPECT_EQ(plan.trailer->decodes, c.in_range);
    EXPECT_TRUE(plan.trailer->stored);  // the request carries the trailer's length
  }
}

// No further 4 bytes after the trailer: RAW12 at 1920 x 1080 reads 1920 x 1080 x 2 + 60
// bytes, RAW8 one byte a pixel; the legacy trailer 52.
TEST(IspVersionRange, FramesAreTheRawPixelsAndTheTrailer) {
  const struct {
    uint8_t format;
    uint16_t version;
    uint64_t bytes;
  } cases[] = {{RAW12, 0x0202, 1920ull * 1080 * 2 + 60},
               {RAW8, 0x0202, 1920ull * 1080 + 60},
               {RAW12, 0x0201, 1920ull * 1080 * 2 + 52}};
  const IspTrailerRows rows = IspTrailers(kBound0202);
  for (const auto& c : cases) {
    PlbFrame frame;
    frame.pixel_format = c.format;
    const auto size = RawFrameBytes(frame, 1920, 1080, TrailerPlan(rows, c.version));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->bytes, c.bytes);
    EXPECT_EQ(size->bytes - size->trailer_at, c.bytes - (c.format == RAW8 ? 1 : 2) * 1920ull * 1080);
  }
}

// Ticks 12 bytes before the end divided by the model's clock; the sequence number the
// last word of a 60-byte trailer and 20 bytes before the end of a 68-byte one.
TEST(IspVersionRange, TimeStampAndSequenceNumberFromTheEnd) {
  const struct {
    const char* name;
    const ProcessorRow& row;
    uint64_t ticks;
    uint64_t us;
  } cases[] = {{"96.002 MHz", kBound0202, 96002, 1000},
               {"87.274 MHz", kIndexCodes, 87274, 1000},
               {"100 MHz, 68 bytes", kLong, 123456789, 1234567},
               {"102.86 MHz", kUnranged, 102859, 999}};  // truncated, never rounded up
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IspTrailerRows rows = IspTrailers(c.row);
    const TrailerForm& form = rows[1].form;
    std::vector<uint8_t> read(16 + form.length, 0xAA);
    const uint64_t trailer_at = 16;
    std::memcpy(read.data() + read.size() - 12, &c.ticks, 8);
    const uint32_t sequence = 0x01020304;
    std::memcpy(read.data() + read.size() - (form.length == 68 ? 20 : 4), &sequence, 4);
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(form, read, trailer_at, 0, info));
    EXPECT_EQ(info.timestamp, c.us);
    EXPECT_EQ(info.seq, sequence);
    EXPECT_EQ(info.flag & 3u, 3u);
  }
}

}  // namespace
}  // namespace ostrel::models::onboard_isp
