// The frame-memory camera on the 0x183A sensor (Ua01): its arithmetic against the
// camera's numbers (exposure from the precise frame rate with precise 0 and line length 0,
// the frame ring and line packing, window words, focus pulses), then the driver on both
// records' simulated cameras: open with the version byte and word, start at every
// resolution and depth with frames carrying sequence numbers and time stamps, bandwidth
// and frame-rate bounds, realtime mode, exposure, gain, region, depth, the still switch,
// focus and motors, stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/sensor_window_sim_test.h"
#include "models/common/chip_183a_frame_memory.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;

using cooled_a::HostPairsOf;

// ---- Arithmetic -------------------------------------------------------------------------

TEST(Chip183aMemoryArithmetic, ExposureFromThePreciseFrameRate) {
  const struct {
    const char* name;
    uint32_t t;
    Timing183aMemory timing;
    uint32_t lines, frame, shutter;
  } cases[] = {
      {"10 ms at L 690, P 20", 10000, {690, 3728, 20, 0}, 709, 35510, 34801},
      {"lines of V - 15 stay in the frame", 499790, {690, 3728, 20, 0}, 35495, 35510, 15},
      {"lines of V - 14 stretch it", 499796, {690, 3728, 20, 0}, 35496, 35511, 15},
      {"0 us: below the start offset, one line", 0, {690, 3728, 20, 0}, 1, 35510, 35509},
      {"a frame rate above the bound keeps M", 10000, {690, 3728, 400, 0}, 709, 3728, 3019},
      {"precise 0 keeps M", 10000, {690, 3728, 0, 0}, 709, 3728, 3019},
      {"line length 0", 10000, {0, 3728, 20, 0}, 1, 3728, 3727},
      {"the 2 x 2 readout's offset", 10000, {270, 3713, 0, 1}, 1814, 3713, 1899},  // (490050 - 157) / 270
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure183aMemory x = ExposureOf183aMemory(c.t, c.timing);
    EXPECT_EQ(x.numbers.lines, c.lines);
    EXPECT_EQ(x.numbers.frame, c.frame);
    EXPECT_EQ(x.numbers.shutter, c.shutter);
  }
}

TEST(Chip183aMemoryArithmetic, TheExposuresElevenPairs) {
  const Exposure183aMemory x = ExposureOf183aMemory(10000, {690, 3728, 20, 0});
  // C = 490050, L x S = 24,012,690, M x L = 2,572,320.
  EXPECT_EQ(HostPairsOf(x.list), (std::vector<uint16_t>{0x1000, 0x0B00 | (34801 & 0xFF), 0x1000, 0x0C00 | (34801 >> 8),
                                                 0x4000, 0,      0x5000, 35510,  0xEC05, 7,      0xEC06, 31298,
                                                 0xEC30, 366,    0xEC31, 26514,  0xEC24, 0,      0xEC26, 39,
                                                 0xEC25, 16416}));
  // A minute-long exposure in pixel clocks passes 32 bits: the words saturate.
  const Exposure183aMemory longest = ExposureOf183aMemory(0xFFFFFFFFu, {690, 3728, 20, 0});
  EXPECT_EQ(HostPairsOf(longest.list)[9], 0xFFFFu);
  EXPECT_EQ(HostPairsOf(longest.list)[11], 0xFFFFu);
}

TEST(Chip183aMemoryArithmetic, FrameRingAndLinePacking) {
  const struct {
    uint32_t w, h;
    bool deep, realtime;
    uint16_t slots;
    std::vector<uint16_t> ring, packing;
  } cases[] = {
      {5440, 3648, false, false, 24,
       {0xB600, 24, 0xB800, 0xE000, 0xBA00, 0x012E, 0xBC00, 0x0000, 0xBE00, 0x1C65},
       {0x5C00, 0x1405, 0x5E00, 21888}},
      {5440, 3648, false, true, 24,
       {0xB600, 0, 0xB800, 0xE000, 0xBA00, 0x012E, 0xBC00, 0x0000, 0xBE00, 0x1C65},
       {0x5C00, 0x1405, 0x5E00, 21888}},
      // 2 x 2736 x 1824 + 4096 = 9,985,024 bytes a slot: 50 slots.
      {2736, 1824, true, false, 50,
       {0xB600, 50, 0xB800, 0x5C00, 0xBA00, 0x0098, 0xBC00, 0xF800, 0xBE00, 0x1DC1},
       {0x5C00, 0x1605, 0x5E00, 10944}},
      {1024, 32, false, false, 13887, {0xB600, 13887}, {0x5C00, 0x0001, 0x5E00, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << (c.deep ? " deep" : "") << (c.realtime ? " realtime" : ""));
    const Ddr183aMemory ddr = ConfigDdrOf183aMemory(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(ddr.slots, c.slots);
    const std::vector<uint16_t> ring = HostPairsOf(ddr.ring);
    EXPECT_EQ(std::vector<uint16_t>(ring.begin(), ring.begin() + long(c.ring.size())), c.ring);
    EXPECT_EQ(HostPairsOf(ddr.packing), c.packing);
  }
}

TEST(Chip183aMemoryArithmetic, WindowFocusAndLinkWords) {
  EXPECT_EQ(HostPairsOf(WindowList183aMemory(0, 5440, 3648, 16, 8)),
            (std::vector<uint16_t>{0xA200, 1360, 0xA400, 3648, 0xA600, 27, 0xA800, 48}));
  EXPECT_EQ(HostPairsOf(WindowList183aMemory(1, 256, 32, 16, 8)),
            (std::vector<uint16_t>{0xA200, 64, 0xA400, 32, 0xA600, 16, 0xA800, 22}));
  EXPECT_EQ(HostPairsOf(WindowList183aMemory(2, 256, 32, 0, 0)),
            (std::vector<uint16_t>{0xA200, 64, 0xA400, 32, 0xA600, 8, 0xA800, 14}));
  EXPECT_EQ(HostPairsOf(FocusList183aMemory(1)), (std::vector<uint16_t>{0xC900, 0, 0xC000, 0, 0xC000, 1}));
  EXPECT_EQ(HostPairsOf(FocusList183aMemory(0)), (std::vector<uint16_t>{0xC900, 1, 0xC000, 0, 0xC000, 1}));
  EXPECT_EQ(HostPairsOf(FocusList183aMemory(5)), (std::vector<uint16_t>{0xC000, 0, 0xC200, 0, 0xC200, 1}));
  EXPECT_EQ(HostPairsOf(FocusList183aMemory(-1)), (std::vector<uint16_t>{0xC000, 0, 0xC200, 0, 0xC200, 1}));
  EXPECT_EQ(LinkConstant183aMemory(true, false), 2);
  EXPECT_EQ(LinkConstant183aMemory(true, true), 1500);
  EXPECT_EQ(LinkConstant183aMemory(false, false), 13000);
  EXPECT_EQ(LinkConstant183aMemory(false, true), 31000);
}

// ---- Driver on the simulated cameras --------------------------------------------------------

struct Record {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {{"Ua01_M14FB", 275, "SIM-M14FB", true}, {"Ua01_M14FB_USB2", 276, "SIM-M14FB-USB2", false}};

class Chip183aMemoryDriverTest : public cooled_a::testing::SensorWindowSimTest<CUa01, Row183aMemory>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  CUa01& OpenRecord() { return Open(GetParam().record, GetParam().model, kUa01); }
  CUa01& Started(uint8_t index, uint8_t format = 0) {
    CUa01& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(index), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  void Unplug() {
    stream_.reset();
    driver.reset();
    sim.Unplug(*cam);
    cam = nullptr;
  }
  bool Usb3() const { return GetParam().usb3; }
  // The pairs of the bulk pair requests (0xDA) since `mark`, as the camera took them.
  Values BulkPairRegisters(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == camsim::Space::kRegister) out.push_back(op.address);
    return out;
  }
};

TEST_P(Chip183aMemoryDriverTest, OpensWithTheVersionByteAndWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, Usb3());
  CUa01& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  size_t version_bytes = 0;
  for (const camsim::Op& op : cam->trace().Since(0, OpKind::kVendorRequest)) version_bytes += op.request == 0x10;
  EXPECT_EQ(version_bytes, 1u);
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0108);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // the open's copy
  EXPECT_EQ(d.GetCaps() & 0x30001u, 0x20001u);  // version word 0x0108, version byte 56, no bit 56
  EXPECT_EQ(d.line_length(), 690u);
  EXPECT_EQ(d.window_width(), 5440u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kUa01, 0x1838, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(ValuesOf(0, 0x1000).empty());
}

// The version word decides the open: its failed read fails it; the version byte's
// request may fail without harm.
TEST_P(Chip183aMemoryDriverTest, AFailedVersionReadFailsTheOpen) {
  OpenRecord();
  size_t to_version = 0, to_byte = 0, requests = 0;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    if (op.kind == OpKind::kVendorRequest && op.request == 0x10 && to_byte == 0) to_byte = requests;
    if (op.kind == OpKind::kRegisterRead && op.address == 0xFEFF) {
      to_version = requests - 1;  // its own request came first
      break;
    }
    requests += op.kind == OpKind::kVendorRequest;
  }
  ASSERT_GT(to_version, to_byte);
  Unplug();
  for (const size_t after : {to_byte, to_version}) {
    SCOPED_TRACE(::testing::Message() << "refused after " << after << " requests");
    cam = &sim.Plug(*camsim::FindProfile(GetParam().model));
    camsim::Faults faults;
    faults.stall_after = uint32_t(after);
    faults.stall_next = after == to_byte ? 1 : 2;
    cam->SetFaults(faults);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CUa01>(kUa01, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    const HRESULT hr = driver->OpenUSB(nullptr);
    cam->SetFaults({});
    if (after == to_byte) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_TRUE(FAILED(hr));
    }
    Unplug();
  }
}

TEST_P(Chip183aMemoryDriverTest, StartsAtEveryResolutionAndDepthWithStampedFrames) {
  const uint32_t widths[] = {5440, 2736, 1824}, heights[] = {3648, 1824, 1216};
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      CUa01& d = Started(index, format);
      // The start table's first two writes stop the FPGA's stream.
      const auto writes = Writes(0);
      const auto first = std::find(writes.begin(), writes.end(), std::pair<uint32_t, uint32_t>{0xE000, 0});
      ASSERT_TRUE(first != writes.end() && first + 1 != writes.end());
      EXPECT_EQ(first[1], (std::pair<uint32_t, uint32_t>{0x0A00, 0}));
      EXPECT_EQ(Sensor(0x0058), 0x37u);
      EXPECT_EQ(Sensor(0x065E), 0x01u);
      EXPECT_EQ(Sensor(0x0002), 0x00u);
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(Reg(0xA200), widths[index] / 4);
      EXPECT_EQ(Reg(0xA400), heights[index]);
      EXPECT_EQ(d.frame_length_min(), index == 0 ? 3728u : index == 1 ? 3713u : 3744u);
      const uint32_t base = Usb3() ? (index == 0 ? (deep ? 1380u : 690u) : index == 1 ? (deep ? 367u : 270u) : 220u)
                                   : (index == 0 ? 8193u : index == 1 ? 2066u : 909u) * (deep ? 2 : 1);
      EXPECT_EQ(d.line_length_base(), base);
      EXPECT_EQ(Reg(0x8000), d.line_length());
      EXPECT_EQ(Reg(0xEC28), LinkConstant183aMemory(Usb3(), deep));
      const Ddr183aMemory ddr = ConfigDdrOf183aMemory(widths[index], heights[index], deep, false);
      EXPECT_EQ(Reg(0xB600), ddr.slots);
      EXPECT_EQ(d.ring_slots(), ddr.slots);
      EXPECT_EQ(Reg(0x5C00), HostPairsOf(ddr.packing)[1]);
      EXPECT_EQ(Sensor(0x0045), 0x04u);
      EXPECT_EQ(ValuesOf(0, 0x0A00), (Values{0, 0xFFFF}));
      EXPECT_EQ(ValuesOf(0, 0xB900), Values{1});
      EXPECT_EQ(ValuesOf(0, 0xC900), Values{0});
      EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // the processor's Bayer and demosaic codes
      EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
      EXPECT_EQ(ValuesOf(0, 0xEE00), Values{1});
      // Frames of a small region: sequence numbers and time stamps from the trailer.
      const RoiRect region = d.AlignRoi({32, 16, 64, 40});
      EXPECT_EQ(region, (RoiRect{32, 16, 288, 48}));
      d.WriteRoiRegisters(region);
      const std::vector<PlbFrame> frames = ReadFrames(d, 3, 256, 32, deep ? 2 : 1, buffer_);
      ASSERT_EQ(frames.size(), 3u);
      for (const PlbFrame& f : frames) EXPECT_EQ(f.info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[2].info.timestamp, frames[1].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// A repeated request (the still flag) reads two frames into the buffer and answers the
// second: its sequence number is two past the frame read before it.
TEST_P(Chip183aMemoryDriverTest, ARepeatedRequestAnswersTheSecondOfTwoReads) {
  CUa01& d = Started(1);
  const RoiRect region = d.AlignRoi({32, 16, 64, 40});
  d.WriteRoiRegisters(region);
  const std::vector<PlbFrame> first = ReadFrames(d, 1, 256, 32, 1, buffer_);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].info.flag & 0x3u, 0x3u);
  PlbFrame repeated;
  repeated.data = buffer_.data();
  repeated.pixel_format = d.m_pixel_format;
  repeated.still = 1;
  ASSERT_EQ(d.ReadFrame(repeated, 256, 32, nullptr), 1);
  EXPECT_EQ(repeated.info.seq, first[0].info.seq + 2);
  PlbFrame plain;
  plain.data = buffer_.data();
  plain.pixel_format = d.m_pixel_format;
  ASSERT_EQ(d.ReadFrame(plain, 256, 32, nullptr), 1);
  EXPECT_EQ(plain.info.seq, repeated.info.seq + 1) << "a plain request reads once";
}

TEST_P(Chip183aMemoryDriverTest, BandwidthAndFrameRateBounds) {
  CUa01& d = Started(0);
  const struct {
    uint8_t percent;
    uint32_t usb3, usb2;
  } cases[] = {{100, 690, 8194}, {50, 1380, 16386}, {33, 2090, 24828}, {1, 0xFFFE, 0xFFFE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.percent));
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(c.percent, false), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? c.usb3 : c.usb2});
    EXPECT_EQ(ValuesOf(mark, 0xEC28), Values{Usb3() ? 2u : 13000u});
    EXPECT_EQ(ValuesOf(mark, 0xB600), Values{24});  // the ring again
  }
  ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), Usb3() ? 190u : 16u);  // 490,050,000 / (3728 x L)
  EXPECT_EQ(d.GetMinFrameRate(), Usb3() ? 11u : 1u);    // 490,050,000 / (B x 65520) + 1
  // With a precise value the exposure's frame length follows it.
  d.m_precise = 20;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure183aMemory x = ExposureOf183aMemory(10000, {d.line_length(), 3728, 20, 0});
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.numbers.frame);
  if (Usb3()) {
    EXPECT_EQ(x.numbers.frame, 35510u);
  }
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 490050u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(Sensor(0x000A, mark), 0x04u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The bandwidth used to answer 0 whatever the camera said: a refused write is answered
// now, and the writes after it still go out.
TEST_P(Chip183aMemoryDriverTest, ARefusedBandwidthWriteIsAnswered) {
  CUa01& d = Started(0);
  size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_request = 0xDA;  // the ring's bulk pair request
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, false)));
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 1380u : 16386u});
  EXPECT_FALSE(ValuesOf(mark, 0xEC28).empty());
  EXPECT_EQ(d.line_length(), Usb3() ? 1380u : 16386u);
  // The same for the line length's own write, after the ring and packing went through.
  mark = cam->trace().Mark();
  faults = {};
  faults.stall_after = 3;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetBandwidth(100, false)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
  EXPECT_FALSE(ValuesOf(mark, 0xEC28).empty());
}

TEST_P(Chip183aMemoryDriverTest, RealtimeRegionAndDepth) {
  CUa01& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{0});
  // A region in realtime mode: the ring is sized for it but stays bypassed.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({1000, 1000, 1100, 1020}));
  EXPECT_EQ(ValuesOf(mark, 0xA200), Values{256 / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA400), Values{32});
  EXPECT_EQ(ValuesOf(mark, 0xA600), Values{(992 + 92) / 4});
  EXPECT_EQ(ValuesOf(mark, 0xA800), Values{1000 + 40});
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values{0, 0}));  // the window's ring and the bandwidth's
  const uint16_t slots = d.ring_slots();
  EXPECT_EQ(slots, ConfigDdrOf183aMemory(256, 32, false, false).slots);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values{slots});
  // The whole frame again, then deep samples: the ring's slots double.
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(d.ring_slots(), 24u);
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(false);  // the argument is not looked at
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.ring_slots(), ConfigDdrOf183aMemory(5440, 3648, true, false).slots);
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 1380u : 16386u});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Chip183aMemoryDriverTest, StillSwitchFocusAndMotors) {
  CUa01& d = Started(0);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(d.index(), 2);
  EXPECT_EQ(ValuesOf(mark, 0x2000), Values{2});
  EXPECT_EQ(Reg(0xA400), 1216u);
  EXPECT_EQ(SensorValues(mark, 0x0000), (Values{0x03, 0x02, 0x00}));
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(d.frame_length_min(), 3744u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFocusPos(5), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xC000, 0}, {0xC200, 0}, {0xC200, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetFocusPos(0), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xC900, 1}, {0xC000, 0}, {0xC000, 1}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetMotorNumber(3), S_OK);
  ASSERT_EQ(d.SetMotorPos(2 << 16 | 100), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xCD00, 3}, {0xCE00, 2}, {0xCF00, 100}}));
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The first refused write of the start table ends the start with its code: no depth,
// readout mode, frames or processor after it.
TEST_P(Chip183aMemoryDriverTest, ARefusedStartTableWriteEndsTheStart) {
  CUa01& d = OpenRecord();
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 10;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x0200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0});
}

INSTANTIATE_TEST_SUITE_P(Records, Chip183aMemoryDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
