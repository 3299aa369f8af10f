// The colour 0x250A cameras with on-camera processing (Oc06, Oc19, Oc24): their
// arithmetic against the cameras' numbers (exposure per model and index with a zero line
// length, line lengths by link, index and depth, the camera window in both units, the
// black-level words, the 86.401 MHz time stamp), then the driver on every record's
// simulated camera: open (Oc06 without version word), start at both indexes and depths
// with the processor set-up and frames, the version ranges across their bounds, a refused
// processor write and a refused stream write, speed, format, gain, black level, region
// counted from the bottom, temperature, the still switch and stop. The cameras have no
// frame-rate control: no precise value reaches their arithmetic.
#include "models/onboard_isp/chip_250a_isp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/frame/raw_frame.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::CUa250a;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip250aIspArithmetic, ExposureByModelAndIndex) {
  const struct {
    const char* name;
    const uncooled_a::Row250a* row;
    uint32_t t, l;
    uint8_t resolution;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      {"Oc06 1000 us", &kOc06, 1000, 736, 0, 2048, {33, 2094, 2061}},  // 33.34 + 0.5; H + 46
      {"Oc06 binned", &kOc06, 1000, 720, 1, 1024, {34, 1070, 1036}},   // 34.08 + 0.5; 1070
      {"Oc06 past the frame", &kOc06, 100000, 656, 0, 2048, {3741, 3751, 10}},  // 3740.7 + 0.5
      {"Oc19 10 ms", &kOc19, 10000, 1280, 0, 2160, {386, 2214, 1828}},  // 385.9 + 0.5; H + 54
      {"Oc19 binned past 1134", &kOc19, 100000, 1440, 1, 1080, {3431, 3451, 20}},
      {"Oc24 0 us", &kOc24, 0, 1368, 1, 1500, {1, 1554, 1553}},
      {"Oc24 a 16-row window", &kOc24, 100, 684, 0, 16, {7, 70, 63}},  // 7.2 + 0.5
      {"line length 0", &kOc24, 100000, 0, 0, 3000, {1, 3054, 3053}},
      {"line length 0, binned", &kOc06, 100000, 0, 1, 1024, {1, 1070, 1069}},
      {"lines past 32 bits", &kOc19, 0xFFFFFFFFu, 1, 0, 2160, {1, 2214, 2213}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(uncooled_a::Exposure250a(*c.row, c.t, c.l, c.resolution, false, c.h), c.want);
  }
}

TEST(Chip250aIspArithmetic, LineLengthsByLinkIndexAndDepth) {
  const struct {
    const uncooled_a::Row250a* row;
    uint16_t level;
    bool usb3;
    uint8_t resolution;
    bool deep;
    uint32_t want;
  } cases[] = {
      {&kOc06, 0, true, 0, false, 656},   {&kOc06, 0, true, 0, true, 912},
      {&kOc06, 0, true, 1, true, 720},    {&kOc06, 1, false, 0, true, 5120},
      {&kOc06, 2, false, 1, false, 945},  {&kOc06, 2, false, 0, true, 3850},
      {&kOc06, 3, false, 0, true, 736},  // never doubled
      {&kOc19, 0, true, 0, true, 2560},   {&kOc19, 1, true, 1, true, 960},
      {&kOc19, 1, false, 0, false, 8640}, {&kOc19, 1, false, 0, true, 17280},
      {&kOc19, 2, false, 1, true, 6400},  {&kOc19, 5, true, 0, true, 736},
      {&kOc19, 5, false, 1, true, 1472},  // past the table doubled on USB 2 only
      {&kOc24, 0, true, 1, false, 1368},  {&kOc24, 1, true, 0, true, 1800},
      {&kOc24, 2, false, 0, false, 6240}, {&kOc24, 0, false, 1, true, 12000},
      {&kOc24, 3, true, 0, true, 684},    {&kOc24, 3, false, 0, true, 1368},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.row->frame.label << " level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                 << " index " << int(c.resolution) << (c.deep ? " deep" : ""));
    EXPECT_EQ(uncooled_a::LineLengthOfBoard250a(*c.row->board, c.level, c.usb3, c.resolution, c.deep), c.want);
  }
}

TEST(Chip250aIspArithmetic, CameraWindowsBlackLevelAndTimeStamp) {
  const struct {
    const char* name;
    const uncooled_a::Row250a* row;
    bool fine;
    uint8_t resolution;
    uint32_t w, h, x, y;
    Values want;  // 0xA200, 0xA400, 0xA600, 0xA800
  } windows[] = {
      {"Oc06 full", &kOc06, false, 0, 2448, 2048, 0, 0, {306, 2048, 2, 16}},
      {"Oc06 binned", &kOc06, false, 1, 1216, 1024, 8, 4, {152, 1024, 3, 18}},
      {"Oc19 full, 4-pixel units", &kOc19, true, 0, 4096, 2160, 0, 0, {1024, 2160, 2, 20}},
      {"Oc19 full, 8-pixel units", &kOc19, false, 0, 4096, 2160, 0, 0, {512, 2160, 1, 20}},
      {"Oc19 binned, 4-pixel units", &kOc19, true, 1, 320, 16, 8, 0, {80, 16, 4, 16}},
      {"Oc19 binned, 8-pixel units", &kOc19, false, 1, 320, 16, 8, 0, {40, 16, 2, 16}},
      {"Oc24 full", &kOc24, true, 0, 4096, 3000, 0, 0, {1024, 3000, 2, 12}},
      {"Oc24 binned", &kOc24, false, 1, 2048, 1500, 16, 4, {256, 1500, 3, 16}},
      {"an index past 1", &kOc24, true, 2, 2048, 1500, 0, 0, {}},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(c.name);
    const HwList l =
        uncooled_a::BoardWindowList250a(c.row->board->window, c.fine, c.resolution, c.w, c.h, c.x, c.y);
    Values got;
    for (const HwTriple& t : l.triples()) got.push_back(t.value);
    EXPECT_EQ(got, c.want);
    if (!c.want.empty()) {
      EXPECT_EQ(l.triples()[3].reg, 0xA800);
    }
  }
  const struct {
    uint16_t level;
    bool deep;
    uint32_t low, high;
  } levels[] = {{10, false, 0x54A0, 0x5500},
                {300, false, 0x54C0, 0x5502},
                {0x0123, true, 0x5423, 0x5501},
                {0x1000, false, 0x5400, 0x5500} /* x 16 kept in 16 bits */,
                {0xFFFF, true, 0x54FF, 0x550F}};
  for (const auto& c : levels) {
    SCOPED_TRACE(::testing::Message() << "black level " << c.level << (c.deep ? " deep" : ""));
    const HwList l = uncooled_a::BlackLevelList250a(c.level, c.deep);
    ASSERT_EQ(l.triples().size(), 2u);
    EXPECT_EQ(l.triples()[0].reg, 0x1004);
    EXPECT_EQ(l.triples()[0].value, c.low);
    EXPECT_EQ(l.triples()[1].value, c.high);
  }
  // 86,401 ticks are 1000 us on both 4096-wide boards; their sequence number 4 bytes
  // before the end.
  for (const uncooled_a::Row250a* row : {&kOc19, &kOc24}) {
    const FrameReadPlan plan = TrailerPlan(row->frame.trailer, 0x0600);
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, 60u);
    std::vector<uint8_t> read(16 + 60, 0);
    const uint64_t ticks = 86401;
    const uint32_t seq = 7;
    std::memcpy(read.data() + read.size() - 12, &ticks, 8);
    std::memcpy(read.data() + read.size() - 4, &seq, 4);
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(*plan.trailer, read, 16, 0, info));
    EXPECT_EQ(info.timestamp, 1000u);
    EXPECT_EQ(info.seq, 7u);
  }
  // Oc06's trailer is 52 bytes and never decoded, whatever the word.
  for (const uint16_t version : {uint16_t(0), uint16_t(0x0600), uint16_t(0x1000)}) {
    const FrameReadPlan plan = TrailerPlan(kOc06.frame.trailer, version);
    ASSERT_NE(plan.trailer, nullptr);
    EXPECT_EQ(plan.trailer->length, 52u);
    EXPECT_FALSE(plan.trailer->decodes);
  }
}

// ---- Driver -------------------------------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
  const uncooled_a::Row250a* row;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.name;
}

const Record kRecords[] = {{"Oc06_M111C", 340, "SIM-M111C", true, &kOc06},
                           {"Oc06_M111C_USB2", 341, "SIM-M111C-USB2", false, &kOc06},
                           {"Oc19_M116A", 366, "SIM-M116A", true, &kOc19},
                           {"Oc19_M116A_USB2", 367, "SIM-M116A-USB2", false, &kOc19},
                           {"Oc24_M118A", 378, "SIM-M118A", true, &kOc24},
                           {"Oc24_M118A_USB2", 379, "SIM-M118A-USB2", false, &kOc24}};

class Chip250aIspDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa250a, uncooled_a::Row250a>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  const uncooled_a::Row250a& R() const { return *GetParam().row; }
  bool Oc06() const { return R().frame.label == "Oc06"; }
  CUa250a& OpenRecord(const char* model = nullptr) {
    return Open(GetParam().record, model != nullptr ? model : GetParam().model, R());
  }
  CUa250a& Started(uint8_t resolution, uint8_t format, const char* model = nullptr) {
    CUa250a& d = OpenRecord(model);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest))
      n += op.request == request;
    return n;
  }
  // Requests answered since `mark` before the `nth` write to `reg`.
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg, uint32_t value) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.address == reg && op.value == value)
        return requests - 1;
      requests += op.kind == OpKind::kVendorRequest;
    }
    return requests;
  }
  // Fails the request that writes `value` to `reg` in the next start.
  void RefuseAtNextStart(CUa250a& d, uint32_t reg, uint32_t value) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t before = RequestsBeforeWrite(mark, reg, value);
    d.StopCamera();
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 1;
    cam->SetFaults(faults);
  }
  // The sensor window's y and h as written since `mark` (page 5, 0x12/0x13 and 0x16/0x17).
  uint32_t SensorY(size_t mark) const { return Sensor(0x0513, mark) << 8 | Sensor(0x0512, mark); }
  uint32_t SensorH(size_t mark) const { return Sensor(0x0517, mark) << 8 | Sensor(0x0516, mark); }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Chip250aIspDriverTest, OpensOnItsChipId) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CUa250a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  uint16_t version = 0;
  if (Oc06()) {
    // No word at open: each query reads it.
    EXPECT_EQ(Reads(0, 0xFEFF), 0u);
    EXPECT_FALSE(d.in_range());
    EXPECT_FALSE(d.fine_window());
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    const size_t one = Reads(0, 0xFEFF);
    EXPECT_GE(one, 1u);
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(Reads(0, 0xFEFF), 2 * one);
  } else {
    const size_t reads = Reads(0, 0xFEFF);
    EXPECT_GE(reads, 1u);
    ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(Reads(0, 0xFEFF), reads);  // the open's copy
    EXPECT_TRUE(d.in_range());
    EXPECT_TRUE(d.fine_window());
  }
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), R().width);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, R(), 0x250B, 0xFFFF),
            HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSensor).empty());
  EXPECT_TRUE(SensorValues(0, 0x0200).empty());
}

TEST_P(Chip250aIspDriverTest, StartsAtBothIndexesAndDepthsWithTheProcessorAndFrames) {
  for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message()
                   << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != RAW8;
      const uint32_t w = resolution == 0 ? R().width : R().board->binned_width;
      const uint32_t h = resolution == 0 ? R().height : R().board->binned_height;
      CUa250a& d = Started(resolution, format);
      EXPECT_EQ(Sensor(0x0289), 0x16u);                     // the prefix
      EXPECT_EQ(Sensor(0x0236), 0xF0u);                     // every closing table's last row
      EXPECT_EQ(Sensor(0x1294), Oc06() ? 0xFFFFu : 0x06u);  // 0x9406 ends both 4096-wide tables
      EXPECT_EQ(Sensor(0x11B4), Oc06() ? 0x00u : 0xFFFFu);  // the 186-pair table's last filler
      EXPECT_EQ(Sensor(0x021B), Oc06()           ? 0x01u
                                : &R() == &kOc19 ? 0x00u
                                                 : 0xFFFFu);  // closing tables
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Oc06() ? Values{} : Values{resolution});
      EXPECT_EQ(Reg(0xA200), Oc06() ? w / 8 : w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x8000), uncooled_a::LineLengthOfBoard250a(*R().board, d.m_speed, Usb3(), resolution, deep));
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // After the stream, the processor: enable, gamma, codes, then 0xEE00 on the
      // 4096-wide boards in range.
      const auto writes = Writes(0);
      const size_t n = Oc06() ? 4 : 5;
      Values tail;
      for (size_t i = writes.size() - n; i < writes.size(); ++i)
        tail.push_back(writes[i].first << 16 | writes[i].second);
      const uint32_t bayer = R().board->processor.codes.bayer;
      Values want{0xF2000001, 0xFA000001, 0xF4000000 | bayer, 0xF6000002};
      if (!Oc06()) want.push_back(0xEE000001);
      EXPECT_EQ(tail, want);
      EXPECT_EQ(writes[writes.size() - n - 1], (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
      // Small frames of a region; the 4096-wide boards stamp and count theirs.
      d.WriteRoiRegisters(d.AlignRoi({0, 0, 640, 64}));
      const uint32_t trailer = Oc06() ? 52 : 60;
      const std::vector<PlbFrame> frames =
          ReadFrames(d, 2, 640, 64, deep ? 2 : 1, buffer_, trailer);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.trailer_length, trailer);
        EXPECT_EQ(f.info.flag & 3u, Oc06() ? 0u : 3u);
      }
      if (!Oc06()) {
        EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
        EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      }
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0200, mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// The 4096-wide boards: below 0x0202 and from 0x1000 the 52-byte trailer and no 0xEE00;
// below 0x0500 (or from 0x1000) the camera window in units of 8 and no 0x2000.
TEST_P(Chip250aIspDriverTest, TheVersionRangesAcrossTheirBounds) {
  if (!Usb3() || Oc06())
    GTEST_SKIP() << "the firmware variants are USB 3 cameras of the 4096-wide boards";
  const std::string key = std::string(GetParam().model);
  const struct {
    std::string model;
    bool processor, sensor;
  } all[] = {{"SIM-M116A-V0201", false, false}, {"SIM-M116A", true, true},
             {"SIM-M116A-V1000", false, false}, {"SIM-M118A-V0202", true, false},
             {"SIM-M118A-V0FFF", true, true},   {"SIM-M118A", true, true}};
  for (const auto& c : all) {
    if (c.model.rfind(key, 0) != 0) continue;
    SCOPED_TRACE(c.model);
    CUa250a& d = Started(0, RAW8, c.model.c_str());
    EXPECT_EQ(d.in_range(), c.processor);
    EXPECT_EQ(d.fine_window(), c.sensor);
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.processor ? Values{1} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF400),
              Values{R().board->processor.codes.bayer});  // one set of codes either way
    EXPECT_EQ(ValuesOf(0, 0x2000), c.sensor ? Values{0} : Values{});
    EXPECT_EQ(Reg(0xA200), 4096u / (c.sensor ? 4 : 8));
    EXPECT_EQ(Reg(0xA600), c.sensor ? 2u : 1u);
    d.WriteRoiRegisters(d.AlignRoi({0, 0, 640, 64}));
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 640, 64, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.processor ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.processor ? 3u : 0u);
    }
    Unplug();
  }
}

// A refused processor write ends the start with its failure and 0xEE00 is never written.
TEST_P(Chip250aIspDriverTest, ARefusedProcessorWriteFailsTheStart) {
  CUa250a& d = OpenRecord();
  RefuseAtNextStart(d, 0xF400, R().board->processor.codes.bayer);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
  EXPECT_TRUE(ValuesOf(mark, 0xF600).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

// The frame count that runs the stream: Oc06 answers its failure before the processor;
// the 4096-wide boards go on to the processor and start.
TEST_P(Chip250aIspDriverTest, ARefusedStreamWrite) {
  CUa250a& d = OpenRecord();
  RefuseAtNextStart(d, 0x0A00, 0xFFFF);
  const size_t mark = cam->trace().Mark();
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  if (Oc06()) {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  } else {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  }
}

TEST_P(Chip250aIspDriverTest, SpeedFormatGainBlackLevelAndTemperature) {
  CUa250a& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{uncooled_a::LineLengthOfBoard250a(*R().board, 1, Usb3(), 0, false)});
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    const auto writes = Writes(mark);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(writes[1],
              (std::pair<uint32_t, uint32_t>{0x8000, uncooled_a::LineLengthOfBoard250a(*R().board, 1, Usb3(), 0, deep)}));
  }
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);
  EXPECT_EQ(Sensor(0x0404), 0x53u);
  EXPECT_EQ(Sensor(0x0405), 0x01u);
  mark = cam->trace().Mark();
  if (Oc06()) {
    EXPECT_EQ(d.SetBlackLevel(10), E_NOTIMPL);
    EXPECT_TRUE(Writes(mark).empty());
  } else {
    ASSERT_EQ(d.SetBlackLevel(10), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0454), Values{0xA0});  // (0x1004, 0x54A0), then (0x1004, 0x5500)
    EXPECT_EQ(SensorValues(mark, 0x0455), Values{0x00});
    d.m_pixel_format = RAW12;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBlackLevel(0x0123), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0454), Values{0x23});
    EXPECT_EQ(SensorValues(mark, 0x0455), Values{0x01});
    d.m_pixel_format = RAW8;
  }
  int16_t tenths = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(Reads(mark, 0x121E), 2u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Index 0 counts the sensor window's rows from the bottom (Oc06 (0, 100, 2448, 300): y
// 1748, h 200); Oc19's sensor window is 16 rows taller than the image, the others' 8.
TEST_P(Chip250aIspDriverTest, RegionsCountRowsFromTheBottom) {
  CUa250a& d = Started(0, RAW8);
  const RoiRect r = d.AlignRoi({0, 100, int32_t(R().width), 300});
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.bottom, 300);
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(SensorY(mark), R().height - 300);
  EXPECT_EQ(SensorH(mark), 200u + R().board->window.sensor_height_extra);
  EXPECT_EQ(Reg(0xA400), 200u);
  EXPECT_EQ(d.window_height(), 200u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  if (Oc06()) {
    EXPECT_EQ(SensorY(mark), 1748u);
  }
  // All zero is the whole frame.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(SensorY(mark), 0u);
  EXPECT_EQ(SensorH(mark), R().height + R().board->window.sensor_height_extra);
  // The binned index: the camera's window alone, rows from the top.
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 656, 72}));
  EXPECT_TRUE(SensorValues(mark, 0x0512).empty());
  EXPECT_EQ(Reg(0xA800), 8u + R().board->window.row_offset);
  EXPECT_EQ(Reg(0xA600), (16u + R().board->window.column_offset) >> (d.fine_window() ? 2 : 3));
}

// The still switch stores the index and changes the readout with the stream stopped; the
// processor is not written.
TEST_P(Chip250aIspDriverTest, StillSwitchChangesTheReadoutOnly) {
  CUa250a& d = Started(1, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(d.resolution(), 0);
  EXPECT_EQ(Sensor(0x020D, mark), 0x00u);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Oc06() ? Values{} : Values{0});
  EXPECT_EQ(Reg(0xA400), R().height);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  EXPECT_EQ(Sensor(0x020D, mark), 0x11u);
  EXPECT_EQ(Reg(0xA400), R().board->binned_height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Chip250aIspDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
