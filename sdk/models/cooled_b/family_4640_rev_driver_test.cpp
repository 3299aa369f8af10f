// The 4640 x 3506 cameras of the second and third board revisions (TB39; TB37, TB40) on
// their simulated cameras, both records each: each model's line lengths by speed level,
// the gain's +3 dB at the deep full readout, the open with or without the version word,
// start at every readout mode and depth with frames whose reads carry the 20 further rows
// within the record's frame size, the single-frame trigger and counts, TB37's still
// switch, a long-exposure footer beyond the mode's rows, cooling, stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "models/common/sensor_window_sim_test.h"
#include "models/cooled_b/family_4640_rev.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using camsim::OpKind;
using camsim::Space;
using cooled_a::A7FirstRow;
using cooled_a::A7Mode;
using cooled_a::A7Rev3Row;
using cooled_a::CTecA7;
using cooled_a::CTecA7Rev3;
using Values = std::vector<uint32_t>;

constexpr uint8_t kDeepFormat = 2;
constexpr uint32_t kExtraRows = 20;

TEST(Sensor4640RevArithmetic, EachModelsLineLengthsBySpeedLevel) {
  struct Case {
    const char* model;
    std::span<const cooled_a::A7Speed> speeds;
    uint16_t level;
    A7Mode mode;
    bool usb3;
    int32_t line;
  };
  const Case cases[] = {
      {"TB37", kTB37.speeds, 0, {0, false}, true, 1980},  {"TB37", kTB37.speeds, 0, {0, true}, true, 3984},
      {"TB37", kTB37.speeds, 3, {1, true}, true, 720},    {"TB37", kTB37.speeds, 3, {1, false}, true, 600},
      {"TB37", kTB37.speeds, 0, {0, true}, false, 47808}, {"TB37", kTB37.speeds, 2, {2, true}, false, 5400},
      {"TB39", kTB39.speeds, 0, {0, false}, true, 4800},  {"TB39", kTB39.speeds, 0, {0, true}, true, 4800},
      {"TB39", kTB39.speeds, 1, {1, false}, true, 2280},  {"TB39", kTB39.speeds, 2, {0, true}, false, 15840},
      {"TB39", kTB39.speeds, 2, {0, false}, false, 7920}, {"TB39", kTB39.speeds, 1, {2, true}, false, 5400},
      // A level outside TB39's three: 6440, doubled at a binned deep readout on USB 2.
      {"TB39", kTB39.speeds, 3, {0, true}, true, 6440},   {"TB39", kTB39.speeds, 3, {1, true}, false, 12880},
      {"TB40", kTB40.speeds, 0, {0, false}, true, 6930},  {"TB40", kTB40.speeds, 3, {1, true}, true, 1320},
      {"TB40", kTB40.speeds, 3, {2, false}, true, 720},   {"TB40", kTB40.speeds, 0, {0, true}, false, 19800},
      {"TB40", kTB40.speeds, 1, {0, false}, false, 10560}, {"TB40", kTB40.speeds, 2, {1, true}, false, 10800},
      {"TB40", kTB40.speeds, 4, {2, false}, false, 6440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cooled_a::A7LineLength(c.speeds, c.level, c.mode, c.usb3), c.line)
        << c.model << " level " << c.level << " index " << int(c.mode.index) << (c.mode.deep ? " deep" : "")
        << (c.usb3 ? " USB 3" : " USB 2");
  }
  // The group's own third board keeps its table and its gain without the offset.
  EXPECT_EQ(cooled_a::A7GainCode(100, {0, true}, kTB40.gain_offset_db), 288);
  EXPECT_EQ(cooled_a::A7GainCode(100, {0, true}, cooled_a::kCTecA7MonoRev3.gain_offset_db), 256);
  EXPECT_EQ(cooled_a::A7GainCode(100, {1, true}, kTB37.gain_offset_db), 160);
  EXPECT_EQ(cooled_a::A7GainCode(60000, {0, true}, kTB37.gain_offset_db), 576);
}

struct Record {
  const char* name;
  const char* key;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

template <class Driver, class Row>
class Rev4640SimTest : public cooled_a::testing::SensorWindowSimTest<Driver, Row> {
 protected:
  using Base = cooled_a::testing::SensorWindowSimTest<Driver, Row>;
  // Frames of w x h as the camera sends them (20 further rows, `trailer` bytes after).
  void StreamOf(uint32_t w, uint32_t h, bool deep, std::vector<uint8_t> trailer_patch = {}) {
    camsim::FrameStream::Settings settings = this->SmallFrames({});
    settings.frame.geometry = this->cam->profile().frame->geometry;
    settings.frame.geometry.width = w;
    settings.frame.geometry.height = h;
    if (deep) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    this->stream_.reset();
    this->stream_ = std::make_unique<camsim::FrameStream>(*this->cam, settings);
    if (!trailer_patch.empty()) {
      camsim::StreamFaults faults;
      faults.trailer_patch = std::move(trailer_patch);
      this->stream_->SetFaults(faults);
    }
  }
  // One frame of w x h read into a buffer of exactly the read's bytes.
  PlbFrame Frame(Driver& d, uint32_t w, uint32_t h, uint32_t trailer) {
    const uint32_t bytes = d.m_pixel_format == kDeepFormat ? 2 : 1;
    this->buffer_.assign(size_t(w) * (h + kExtraRows) * bytes + trailer, 0);
    PlbFrame f;
    f.data = this->buffer_.data();
    f.pixel_format = d.m_pixel_format;
    EXPECT_EQ(d.ReadFrame(f, w, h, nullptr), 1);
    return f;
  }
  std::vector<std::pair<uint32_t, uint32_t>> SensorWrites(size_t mark) const {
    return this->Writes(mark, Space::kSensor);
  }
  void Replug() {
    this->stream_.reset();
    this->driver.reset();
    this->sim.Unplug(*this->cam);
  }
  // 20.0 degrees read as 200; the target to 0x2600; the cooler on and the fan's stop
  // switching it off; no heater.
  void ExpectCooling(Driver& d) {
    this->sim.Personality(*this->cam)->SetSensorTemperature(20.0);
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(tenths, 200);
    ASSERT_EQ(d.SetTECTarget(-100), S_OK);
    EXPECT_EQ(this->Reg(0x2600), uint32_t(uint16_t(-100)));
    ASSERT_EQ(d.SetTecEnable(1), S_OK);
    EXPECT_TRUE(d.cooler_on());
    win::SleepMs(600000);
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_NEAR(tenths, -100, 5);
    EXPECT_EQ(d.SetHeat(1), E_NOTIMPL);
    ASSERT_EQ(d.SetFanSpeed(0), S_OK);
    EXPECT_FALSE(d.cooler_on());
    EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  }
};

// ---- Third revision: TB37, TB40 ------------------------------------------------------------

struct Rev3Record : Record {
  const A7Rev3Row* row;
};

const Rev3Record kRev3Records[] = {
    {{"M11F4", "M11F4", 987, "SIM-M11F4", true}, &kTB37},
    {{"M11F4_USB2", "M11F4", 988, "SIM-M11F4-USB2", false}, &kTB37},
    {{"M11F2", "M11F2", 993, "SIM-M11F2", true}, &kTB40},
    {{"M11F2_USB2", "M11F2", 994, "SIM-M11F2-USB2", false}, &kTB40},
};

class Family4640Rev3DriverTest : public Rev4640SimTest<CTecA7Rev3, A7Rev3Row>,
                                 public ::testing::WithParamInterface<Rev3Record> {
 protected:
  CTecA7Rev3& OpenRecord() { return Open(GetParam().record, GetParam().model, *GetParam().row); }
  bool Tb40() const { return GetParam().row == &kTB40; }
};

TEST_P(Family4640Rev3DriverTest, OpensOnTheChipIdAndOnlyTb40KeepsTheVersionWord) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CTecA7Rev3& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF) != 0, Tb40());
  // TB40 answers the word its open kept; TB37 reads the register each time it is asked.
  const size_t mark = cam->trace().Mark();
  uint16_t version = 0xFFFF;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0200);
  EXPECT_EQ(Reads(mark, 0xFEFF) != 0, !Tb40());
  EXPECT_EQ(d.ReadFpgaVersion(nullptr), E_POINTER);
  EXPECT_EQ(d.state().line_length.load(), 6440);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4640Rev3DriverTest, StartsAtEveryModeAndDepthWithReadsInTheRecordsFrameSize) {
  struct Case {
    uint8_t index, format;
    uint32_t width, height, readout;
  };
  for (const Case& c : {Case{0, 0, 4640, 3506, 1}, Case{0, kDeepFormat, 4640, 3506, 4}, Case{1, 0, 2304, 1750, 2},
                        Case{1, kDeepFormat, 2304, 1750, 2}, Case{2, 0, 1536, 1160, 3}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CTecA7Rev3& d = OpenRecord();
    StreamOf(c.width, c.height, c.format == kDeepFormat);
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(Reg(0x2000), c.index);
    EXPECT_EQ(ValuesOf(mark, 0x1200).front(), c.readout);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0x4200), uint32_t(cooled_a::A7LineLength(GetParam().row->speeds, d.m_speed,
                                                             {c.index, c.format == kDeepFormat}, GetParam().usb3)));
    // The deepest read (4640 x 3526 x 2 + 20) fits the record's preset frame size.
    const PlbFrame f = Frame(d, c.width, c.height, 20);
    EXPECT_EQ(f.data, buffer_.data());
    EXPECT_LE(buffer_.size(), size_t(Models().at(GetParam().record)->framesize));
    d.StopCamera();
    EXPECT_EQ(SensorWrites(mark).back(), (std::pair<uint32_t, uint32_t>{0x00, 0}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

TEST_P(Family4640Rev3DriverTest, SpeedAndGainByTheModelsRow) {
  CTecA7Rev3& d = OpenRecord();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Reg(0x4200), Tb40() ? (GetParam().usb3 ? 6930u : 11880u) : (GetParam().usb3 ? 1980u : 23760u));
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorWrites(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0x52, 160}, {0x54, 0x100}}));
  d.m_pixel_format = kDeepFormat;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorWrites(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0x52, 288}, {0x54, 0x100}}));
}

TEST_P(Family4640Rev3DriverTest, SingleFrameTriggerCountsAndTheStillSwitch) {
  CTecA7Rev3& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 1}));
  // The third revision takes one frame a trigger: a count of 5 is refused, nothing sent.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SoftwareTrigger(5), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  // TB37 switches its readout for stills; TB40 leaves the stream as it is.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  if (Tb40()) {
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kRegisterWrite), 0u);
  } else {
    EXPECT_EQ(ValuesOf(mark, 0x0A00).front(), 0u);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0x2000), 1u);
    EXPECT_EQ(Reg(0xA200), 2304u / 4);
    EXPECT_EQ(d.m_resolution, 1);
  }
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Family4640Rev3DriverTest, CoolingAndTemperature) { ExpectCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family4640Rev3DriverTest, ::testing::ValuesIn(kRev3Records),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Second revision: TB39 -------------------------------------------------------------------

const Record kSecondRecords[] = {
    {"M11F0", "M11F0", 991, "SIM-M11F0", true},
    {"M11F0_USB2", "M11F0", 992, "SIM-M11F0-USB2", false},
};

class Family4640SecondDriverTest : public Rev4640SimTest<CTecA7, A7FirstRow>,
                                   public ::testing::WithParamInterface<Record> {
 protected:
  CTecA7& OpenRecord() { return Open(GetParam().record, GetParam().model, kTB39); }
};

TEST_P(Family4640SecondDriverTest, OpensOnTheChipIdAloneAndStartsAtEveryModeAndDepth) {
  EXPECT_STREQ(Models().at(GetParam().record)->family, GetParam().key);
  struct Case {
    uint8_t index, format;
    uint32_t width, height, readout;
  };
  for (const Case& c : {Case{0, 0, 4640, 3506, 1}, Case{0, kDeepFormat, 4640, 3506, 4}, Case{1, 0, 2304, 1750, 2},
                        Case{2, kDeepFormat, 1536, 1160, 3}}) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " format " << int(c.format));
    CTecA7& d = OpenRecord();
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // the open reads no version word
    if (c.index == 0 && c.format == 0) {
      uint16_t version = 0xFFFF;
      ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);  // read from the camera when asked
      EXPECT_GE(Reads(0, 0xFEFF), 1u);
    }
    StreamOf(c.width, c.height, c.format == kDeepFormat);
    d.m_pixel_format = c.format;
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(c.index), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x1200).front(), c.readout);
    EXPECT_EQ(Reg(0x2000), c.index);
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0x8000), uint32_t(cooled_a::A7LineLength(kTB39.speeds, d.m_speed,
                                                             {c.index, c.format == kDeepFormat}, GetParam().usb3)));
    const PlbFrame f = Frame(d, c.width, c.height, 4);
    EXPECT_EQ(f.data, buffer_.data());
    EXPECT_LE(buffer_.size(), size_t(Models().at(GetParam().record)->framesize));
    d.StopCamera();
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Replug();
  }
}

TEST_P(Family4640SecondDriverTest, SpeedGainAndCountedTriggers) {
  CTecA7& d = OpenRecord();
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(Reg(0x8000), GetParam().usb3 ? 4800u : 10560u);
  ASSERT_EQ(d.SetSpeedInternal(3, true), S_OK);  // beyond the record's levels
  EXPECT_EQ(Reg(0x8000), 6440u);
  d.m_pixel_format = kDeepFormat;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(SensorWrites(mark), (std::vector<std::pair<uint32_t, uint32_t>>{{0x52, 288}, {0x54, 0x100}}));
  d.m_pixel_format = 0;
  // Below 5 s the second revision counts any number of frames.
  ASSERT_EQ(d.SetExpoTime(1000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 5}));
}

TEST_P(Family4640SecondDriverTest, AFooterBeyondTheModesRowsLeavesTheDataStart) {
  // Index 2 sends 16 rows of its 20 before the picture's first: a footer of 16 or 17
  // moves nothing (17 once moved the start a row before the frame), 15 one row, 0 all.
  struct Case {
    uint8_t footer;
    uint32_t rows;
  };
  for (const Case& c : {Case{17, 0}, Case{16, 0}, Case{15, 1}, Case{0, 16}}) {
    SCOPED_TRACE(int(c.footer));
    CTecA7& d = OpenRecord();
    StreamOf(1536, 1160, false, {c.footer});
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(2), S_OK);
    ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
    ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
    ASSERT_TRUE(d.state().long_mode.load());
    const PlbFrame f = Frame(d, 1536, 1160, 4);
    EXPECT_EQ(f.data, buffer_.data() + size_t(c.rows) * 1536);
    Replug();
  }
}

TEST_P(Family4640SecondDriverTest, CoolingAndTemperature) { ExpectCooling(OpenRecord()); }

INSTANTIATE_TEST_SUITE_P(Records, Family4640SecondDriverTest, ::testing::ValuesIn(kSecondRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_b
