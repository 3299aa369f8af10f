// The colour 0x264A cameras with on-camera processing (Oc04, Oc07): the processor's codes,
// trailer and time stamp by version word, the exposure of both indexes against the
// cameras' frame lengths (a zero line length among them; the cameras have no frame-rate
// control, so no precise value reaches the arithmetic), then the driver on all four
// records' simulated cameras: open on either chip id, start at every index and depth
// with the monochrome camera's tables and the processor set-up at the end, frames with
// time stamps and sequence numbers, both version ranges across their bounds, a refused
// processor write and a refused stream write, speed, format, gain, the binned window as
// one list, region, temperature, the still switch and stop.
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
#include "models/onboard_isp/chip_264a_isp.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::CUa264a;
using uncooled_a::ShutterTiming;
using Values = std::vector<uint32_t>;

// ---- Arithmetic -------------------------------------------------------------------------

// The processor's firmware is 0x0200-0x0FFF: codes 2 / 4 and the decoded 60-byte trailer;
// outside, 4 / 2 and 52 bytes read but not decoded. The codes do not follow the index.
TEST(Oc264aArithmetic, TheVersionWordChoosesCodesAndTrailer) {
  const struct {
    uint16_t version;
    bool in_range;
    IspCodes codes;
    uint32_t trailer;
  } cases[] = {{0x0000, false, {4, 2}, 52}, {0x01FF, false, {4, 2}, 52}, {0x0200, true, {2, 4}, 60},
               {0x0300, true, {2, 4}, 60},  {0x04FF, true, {2, 4}, 60},  {0x0FFF, true, {2, 4}, 60},
               {0x1000, false, {4, 2}, 52}, {0xFFFF, false, {4, 2}, 52}};
  const IspTrailerRows rows = IspTrailers(*kOc04.processor);
  for (const uncooled_a::Row264a* row : {&kOc04, &kOc07}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << row->frame.label << " version 0x" << std::hex << c.version);
      EXPECT_EQ(VersionInRange(*row->processor, c.version), c.in_range);
      for (const uint8_t index : {uint8_t(0), uint8_t(1)}) EXPECT_EQ(CodesOf(*row->processor, c.version, index), c.codes);
      const FrameReadPlan plan = TrailerPlan(rows, c.version);
      ASSERT_NE(plan.trailer, nullptr);
      EXPECT_EQ(plan.trailer->length, c.trailer);
      EXPECT_EQ(plan.trailer->decodes, c.in_range);
    }
  }
  // A RAW8 frame of Oc04 at index 0 in range: the pixels and 60 bytes, nothing more.
  PlbFrame frame;
  frame.pixel_format = RAW8;
  const auto size = RawFrameBytes(frame, 2048, 1536, TrailerPlan(rows, 0x0300));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->bytes, 2048ull * 1536 + 60);
}

// The tick count 12 bytes before the end at 91.201 MHz, truncated; the sequence number
// the last word.
TEST(Oc264aArithmetic, TimeStampsAt91201Ticks) {
  const struct {
    uint64_t ticks, us;
  } cases[] = {{91201, 1000}, {91200, 999}, {0, 0}, {91201000000ull, 1000000000ull}};
  const IspTrailerRows rows = IspTrailers(*kOc04.processor);
  const TrailerForm& form = rows[1].form;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    std::vector<uint8_t> read(16 + form.length, 0xAA);
    std::memcpy(read.data() + read.size() - 12, &c.ticks, 8);
    const uint32_t sequence = 77;
    std::memcpy(read.data() + read.size() - 4, &sequence, 4);
    PlbFrameInfo info;
    ASSERT_TRUE(DecodeTrailer(form, read, 16, 0, info));
    EXPECT_EQ(info.timestamp, c.us);
    EXPECT_EQ(info.seq, sequence);
  }
}

// V0 is H + 46 at index 0 and the monochrome camera's binned frame at index 1 (814 on
// Oc04, 1070 on Oc07); a line length of 0 counts one line.
TEST(Oc264aArithmetic, ExposureOfBothIndexesOnBothCameras) {
  const struct {
    const char* name;
    const uncooled_a::Row264a& row;
    uint32_t t, l;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"Oc04 0 us", kOc04, 0, 736, 0, {1, 1582, 1581}},
      {"Oc07 0 us", kOc07, 0, 736, 0, {1, 2094, 2093}},
      {"Oc04 1000 us at 580", kOc04, 1000, 580, 0, {85, 1582, 1497}},    // 84.62 + 0.5
      {"Oc04 binned 16,000 us", kOc04, 16000, 980, 1, {801, 814, 13}},  // 801.27 + 0.5
      {"Oc07 binned, past the frame", kOc07, 100000, 1800, 1, {2727, 2737, 10}},  // 2726.6 + 0.5
      {"Oc04 line length 0", kOc04, 100000, 0, 0, {1, 1582, 1581}},
      {"Oc07 line length 0, binned", kOc07, 100000, 0, 1, {1, 1070, 1069}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t v0 = c.index == 1 ? c.row.binned_frame : c.row.height + 46;
    EXPECT_EQ(uncooled_a::Exposure264a(c.t, c.l, v0), c.want);
  }
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const uncooled_a::Row264a* row;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Oc04_M1138", 336, "SIM-M1138", &kOc04, true},
                           {"Oc04_M1138_USB2", 337, "SIM-M1138-USB2", &kOc04, false},
                           {"Oc07_M114C", 342, "SIM-M114C", &kOc07, true},
                           {"Oc07_M114C_USB2", 343, "SIM-M114C-USB2", &kOc07, false}};

class Oc264aDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa264a, uncooled_a::Row264a>,
                         public ::testing::WithParamInterface<Record> {
 protected:
  const uncooled_a::Row264a& Row() const { return *GetParam().row; }
  CUa264a& OpenRecord(const char* model = nullptr) {
    return Open(GetParam().record, model != nullptr ? model : GetParam().model, Row());
  }
  CUa264a& Started(uint8_t index, uint8_t format, const char* model = nullptr) {
    CUa264a& d = OpenRecord(model);
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    return d;
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  // Requests answered since `mark` before the first write of `value` to `reg`.
  size_t RequestsBeforeWrite(size_t mark, uint32_t reg, uint32_t value) const {
    size_t requests = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kRegisterWrite && op.address == reg && op.value == value) return requests - 1;
      requests += op.kind == OpKind::kVendorRequest;
    }
    return requests;
  }
  // The last `n` register writes since `mark`, each as reg << 16 | value.
  Values Tail(size_t mark, size_t n) const {
    const auto writes = Writes(mark);
    Values v;
    for (size_t i = writes.size() - n; i < writes.size(); ++i) v.push_back(writes[i].first << 16 | writes[i].second);
    return v;
  }
  bool Usb3() const { return GetParam().usb3; }
};

TEST_P(Oc264aDriverTest, OpensOnEitherChipIdAndKeepsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CUa264a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Requests(0, 0x10), 1u);
  const size_t version_reads = Reads(0, 0xFEFF);
  EXPECT_GE(version_reads, 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0600);
  EXPECT_EQ(Reads(0, 0xFEFF), version_reads);  // answered from the open's copy
  EXPECT_TRUE(d.in_range());
  EXPECT_EQ(d.line_length(), 736u);
  EXPECT_EQ(d.window_height(), Row().width);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x264B, 0xFFFF), S_OK);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, Row(), 0x264C, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(ValuesOf(0, 0x1002).empty());  // no sensor write
}

TEST_P(Oc264aDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorAndStampedFrames) {
  for (const uint8_t r : {uint8_t(0), uint8_t(1)}) {
    for (const uint8_t format : {uint8_t(RAW8), uint8_t(RAW12)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(r) << ", format " << int(format));
      const bool deep = format != RAW8;
      const uint32_t w = r == 0 ? Row().width : Row().width / 2, h = r == 0 ? Row().height : Row().height / 2;
      CUa264a& d = Started(r, format);
      // The monochrome camera's tables: prefix, main head and tail, closing.
      EXPECT_EQ(Sensor(0x0289), 0x16u);
      EXPECT_EQ(Sensor(0x0201), 0xD0u);
      EXPECT_EQ(Sensor(0x129E), 0x64u);
      EXPECT_EQ(Sensor(0x120D), &Row() == &kOc04 ? 0xB8u : 0xFFFFu);  // Ua14's table leaves it out
      EXPECT_EQ(Sensor(0x02AF), 0x0Eu);
      EXPECT_EQ(ValuesOf(0, 0x0200).front(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{r});
      EXPECT_EQ(Sensor(0x020D), r == 0 ? 0x00u : 0x11u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0xA600), r == 0 ? 2u : 1u);
      EXPECT_EQ(Reg(0xA800), 12u);
      EXPECT_EQ(Reg(0x8000), uncooled_a::LineLength264a(Row().model, d.m_speed, Usb3(), r, deep));
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      // After the stream: the processor on, its gamma, the current firmware's codes and
      // the word that lets the firmware act on them.
      EXPECT_EQ(Tail(0, 6), (Values{0x0A00FFFF, 0xF2000001, 0xFA000001, 0xF4000002, 0xF6000004, 0xEE000001}));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const uint32_t v0 = r == 1 ? Row().binned_frame : h + 46;
      EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), uncooled_a::Exposure264a(10000, d.line_length(), v0).frame);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 60);
      ASSERT_EQ(frames.size(), 2u);
      for (const PlbFrame& f : frames) {
        EXPECT_EQ(f.info.flag & 3u, 3u);
        EXPECT_EQ(f.trailer_length, 60u);
      }
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(Sensor(0x0200, mark), 1u);
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// Two ranges: 0x0500-0x0FFF for the readout-mode register, 0x0200-0x0FFF for codes,
// 0xEE00 and trailer. The 0x121E thermometer is read on every firmware.
TEST_P(Oc264aDriverTest, BothVersionRangesAcrossTheirBounds) {
  if (&Row() != &kOc04 || !Usb3()) GTEST_SKIP() << "the firmware variants are Oc04's USB 3 cameras";
  const struct {
    const char* model;
    bool sensor_range, processor_range;
  } cases[] = {{"SIM-M1138-V01FF", false, false},
               {"SIM-M1138-V0300", false, true},
               {"SIM-M1138", true, true},
               {"SIM-M1138-V0FFF", true, true},
               {"SIM-M1138-V1000", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    CUa264a& d = Started(0, RAW8, c.model);
    EXPECT_EQ(d.in_range(), c.processor_range);
    EXPECT_EQ(ValuesOf(0, 0x2000), c.sensor_range ? Values{0} : Values{});
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{c.processor_range ? 2u : 4u});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{c.processor_range ? 4u : 2u});
    EXPECT_EQ(ValuesOf(0, 0xEE00), c.processor_range ? Values{1} : Values{});
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 2048, 1536, 1, buffer_, 60);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, c.processor_range ? 60u : 52u);
      EXPECT_EQ(f.info.flag & 3u, c.processor_range ? 3u : 0u);
      if (!c.processor_range) {
        EXPECT_EQ(f.info.timestamp, 0u);
      }
    }
    const size_t mark = cam->trace().Mark();
    int16_t tenths = 0;
    ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
    EXPECT_EQ(Reads(mark, 0x121E), 2u);
    EXPECT_EQ(Reads(mark, 0x321E), 0u);
    EXPECT_EQ(tenths, 2463);  // a reading of 0
    Unplug();
  }
}

// A refused processor write ends the start with its failure and 0xEE00 is never
// written, so a camera whose processor was not set up does not stream as if it were; a
// refused write that runs the stream ends the start before the processor.
TEST_P(Oc264aDriverTest, ARefusedWriteEndsTheStartWithoutTheDoneWord) {
  const struct {
    const char* name;
    uint32_t reg, value;
    Values enable;  // 0xF200 before the refusal
  } cases[] = {{"the Bayer code", 0xF400, 2, {1}}, {"the stream", 0x0A00, 0xFFFF, {}}};
  CUa264a& d = OpenRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t before = RequestsBeforeWrite(mark, c.reg, c.value);
    d.StopCamera();
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_EQ(ValuesOf(mark, 0xF200), c.enable);
    EXPECT_TRUE(ValuesOf(mark, 0xF600).empty());
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  }
}

TEST_P(Oc264aDriverTest, SpeedFormatGainRegionAndTemperature) {
  CUa264a& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeed(1, true), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{uncooled_a::LineLength264a(Row().model, 1, Usb3(), 0, false)});
  for (const bool deep : {true, false}) {
    SCOPED_TRACE(deep ? "to RAW12" : "to RAW8");
    d.m_pixel_format = deep ? RAW12 : RAW8;
    mark = cam->trace().Mark();
    d.SetHighBitDepth(deep);
    EXPECT_EQ(ValuesOf(mark, 0x0200), Values{deep ? 1u : 0u});
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{uncooled_a::LineLength264a(Row().model, 1, Usb3(), 0, deep)});
  }
  ASSERT_EQ(d.SetExpoGainInternal(5000), S_OK);  // log10(50) x 200 = 339
  EXPECT_EQ(Sensor(0x0404), 0x53u);
  EXPECT_EQ(Sensor(0x0405), 0x01u);
  // (10, 10, 100, 20) becomes (8, 8, 280, 72), its rows counted from the bottom.
  const RoiRect r = d.AlignRoi({10, 10, 100, 20});
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{8, 8, 280, 72}));
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Sensor(0x0510, mark), 8u);
  EXPECT_EQ(Sensor(0x0512, mark), (Row().height - 72) & 0xFF);
  EXPECT_EQ(Sensor(0x0513, mark), (Row().height - 72) >> 8);
  EXPECT_EQ(Reg(0xA200), 272u / 4);
  EXPECT_EQ(Reg(0xA400), 64u);
  EXPECT_EQ(d.window_height(), 64u);
  EXPECT_EQ(ValuesOf(mark, 0x8000).size(), 1u);  // the speed again
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA400), Row().height);
  // A thermometer that cannot be read: the read's failure, the caller's value untouched.
  camsim::Faults faults;
  faults.stall_next = 64;
  cam->SetFaults(faults);
  int16_t tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Both cameras write the binned window as one list: a refused first pair leaves the
// other three unwritten (the monochrome 2048 x 1536 camera writes them one by one).
TEST_P(Oc264aDriverTest, TheBinnedWindowIsOneList) {
  CUa264a& d = Started(1, RAW8);
  const RoiRect r = d.AlignRoi({10, 10, 100, 20});
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{8, 8, 104, 20}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(r);
  EXPECT_EQ(Reg(0xA200), 96u / 4);
  EXPECT_EQ(Reg(0xA400), 12u);
  EXPECT_EQ(Reg(0xA600), (8u + 4) / 4);
  EXPECT_EQ(Reg(0xA800), 8u + 12);
  EXPECT_EQ(d.window_height(), Row().width);  // H follows index 0 only: as constructed
  camsim::Faults faults;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  d.WriteRoiRegisters({0, 0, 0, 0});
  cam->SetFaults({});
  for (const uint32_t reg : {0xA200u, 0xA400u, 0xA600u, 0xA800u}) EXPECT_TRUE(ValuesOf(mark, reg).empty()) << reg;
}

// The still switch stores the index and changes the readout mode with the stream
// stopped; the processor is not written again.
TEST_P(Oc264aDriverTest, StillSwitchChangesTheReadoutModeOnly) {
  CUa264a& d = Started(0, RAW8);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.resolution(), 1);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{1});
  EXPECT_EQ(Sensor(0x020D, mark), 0x11u);
  EXPECT_EQ(Reg(0xA200), Row().width / 8);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
  EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  ASSERT_EQ(d.SetExpoTimeInternal(0), S_OK);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), Row().binned_frame);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
  EXPECT_EQ(Reg(0xA400), Row().height);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// An index past the two readouts: Oc07 reads out binned (0x2000 = 1, the binned words),
// Oc04 writes no readout at all; neither writes a window for it.
TEST_P(Oc264aDriverTest, AnIndexPastTheReadoutsIsBinnedOnlyOnOc07) {
  CUa264a& d = Started(0, RAW8);
  const bool binned = &Row() == &kOc07;
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(d.resolution(), 2);
  EXPECT_EQ(ValuesOf(mark, 0x2000), binned ? Values{1} : Values{});
  EXPECT_EQ(SensorValues(mark, 0x020D), binned ? Values{0x11} : Values{});
  for (const uint32_t reg : {0xA200u, 0xA400u, 0xA600u, 0xA800u}) EXPECT_TRUE(ValuesOf(mark, reg).empty()) << reg;
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0, 0, 0xFFFF}));
}

INSTANTIATE_TEST_SUITE_P(Records, Oc264aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
