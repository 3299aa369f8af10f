// Fixture of the driver tests of the frame-memory family's members: a record of a
// member's row on its simulated camera (the 16-bit-address sensor fixture), with the
// frame length and shutter start the camera holds checked against the member's own
// exposure law, and stamped frames one frame period apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/frame_memory_family.h"

namespace ostrel::models::uncooled_b::testing {

using Record = onboard_isp::testing::PairRecord<FrameMemoryRow>;

// A list's rows as register << 16 | value; how often it writes `reg`; the value it
// writes there last (0xFFFF: none).
inline std::vector<uint32_t> RowsOf(const HwList& list) {
  std::vector<uint32_t> v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}
inline size_t CountReg(const HwList& list, uint16_t reg) {
  size_t n = 0;
  for (const HwTriple& t : list.triples()) n += t.reg == reg;
  return n;
}
inline uint16_t ValueIn(const HwList& list, uint16_t reg) {
  uint16_t v = 0xFFFF;
  for (const HwTriple& t : list.triples())
    if (t.reg == reg) v = t.value;
  return v;
}

// A member's region rules: `in` at `index` aligned as the row's grid of that index says.
struct RegionCase {
  const char* name;
  RoiRect in;
  uint8_t index;
  RoiRect want;
};
inline void ExpectRegions(const FrameMemoryRow& row, std::span<const RegionCase> cases) {
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameMemorySize s = row.sizes[c.index];
    uncooled_a::testing::ExpectRect(AlignRegion(c.in, c.index == 1 ? row.binned_grid : row.full_grid, s.width, s.height),
                                    c.want);
  }
}

// `Driver` is CFrameMemory, or a member's class on it whose own operations the test
// reaches.
template <class Driver>
class FrameMemorySimTestOf : public onboard_isp::testing::PairSensorSimTest<Driver, FrameMemoryRow> {
 protected:
  using Base = onboard_isp::testing::PairSensorSimTest<Driver, FrameMemoryRow>;
  using Base::buffer_;
  using Base::cam;
  using Base::I2c;
  using Base::OpenWithChipId;
  using Base::P;
  using Base::R;
  using Base::ReadFrames;
  using Base::Reads;
  using Base::Reg;
  using Base::Requests;
  using Base::RequestsBeforeWrite;
  using Base::SensorWrites;
  using Base::StreamResets;
  using Base::Unknown;
  using Base::ValuesOf;
  using Base::Writes;

  uint32_t Frame() const { return Reg(0x0500) << 16 | Reg(0x0600); }
  uint32_t Shutter() const { return I2c(0x3050) | I2c(0x3051) << 8; }
  // The camera holds the timing `t` asks for by the member's law at the driver's line
  // length, window, readout, HDR and trigger mode: the frame length, and the last value
  // of every register of the member's exposure rows.
  void ExpectTheTiming(Driver& d, uint32_t t) {
    const ShutterTiming want = d.row().exposure({.time_us = t,
                                                 .line_length = d.line_length(),
                                                 .window_height = d.window_height(),
                                                 .index = d.index(),
                                                 .hdr = d.Hdr(),
                                                 .trigger = d.m_trigger_mode != 0});
    EXPECT_EQ(Frame(), want.frame);
    const HwList rows = d.row().exposure_list != nullptr ? d.row().exposure_list(want) : ExposureListFrameMemory(want);
    for (const HwTriple& r : rows.triples()) {
      const uint16_t last = ValueIn(rows, r.reg);
      EXPECT_EQ(r.target == kTargetFpga ? Reg(r.reg) : I2c(r.reg), last) << std::hex << r.reg;
    }
  }
  // Two frames with the 68-byte trailer, counted and stamped one frame period (V lines
  // of L / `line_clock` us) apart.
  void ExpectStampedFrames(Driver& d, uint32_t w, uint32_t h, bool deep, double line_clock) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    for (const PlbFrame& f : frames) {
      EXPECT_EQ(f.trailer_length, 68u);
      EXPECT_EQ(f.info.flag & 3u, 3u);
    }
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    const double period_us = double(Frame()) * double(Reg(0x0700)) / line_clock;
    EXPECT_NEAR(double(frames[1].info.timestamp - frames[0].info.timestamp), period_us, period_us * 0.01 + 1000);
  }
  // A start's frame, as every member has it: frames stopped, the depth and the readout
  // mode first, the sensor in standby with the member's timing bytes before its start
  // table, the release from standby, frames running (outside a trigger mode) and 0xEE00
  // last.
  void ExpectTheStartsFrame(Driver& d, uint8_t index, bool deep) {
    using Write = std::pair<uint32_t, uint32_t>;
    const auto fpga = Writes(0);
    ASSERT_GE(fpga.size(), 3u);
    EXPECT_EQ(fpga[0], (Write{0x0100, 0}));
    EXPECT_EQ(fpga[1], (Write{0x0200, deep ? 1u : 0u}));
    EXPECT_EQ(fpga[2], (Write{0x0400, index}));
    EXPECT_EQ(fpga[fpga.size() - 2], (Write{0x0100, 0xFFFF}));
    EXPECT_EQ(fpga.back(), (Write{0xEE00, 1}));
    const auto sensor = Writes(0, camsim::Space::kSonyI2c);
    ASSERT_GE(sensor.size(), 4u);
    EXPECT_EQ(sensor[0], (Write{0x3000, 1}));
    EXPECT_EQ(sensor[1], (Write{0x3014, d.row().standby_timing[0]}));
    EXPECT_EQ(sensor[2], (Write{0x3015, d.row().standby_timing[1]}));
    EXPECT_EQ(sensor[3], (Write{d.row().start_table[0].reg, d.row().start_table[0].value}));
    EXPECT_EQ(SensorWrites(0, 0x3000), (std::vector<uint32_t>{1, 1, 0}));  // standby, then the release
  }
  // The open: the record's link, the chip id polled at 0xFF00 and nothing written; the
  // line length and window height the member starts from.
  void ExpectAQuietOpen(Driver& d) {
    EXPECT_EQ((Models().at(P().record)->info.flag & kFlagUsb3) != 0, P().usb3);
    EXPECT_GE(Reads(0, 0xFF00), 1u);
    EXPECT_TRUE(Writes(0).empty());
    EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
    EXPECT_EQ(d.line_length(), d.row().initial_line);
    EXPECT_EQ(d.window_height(), d.row().initial_window_h);
  }
  // A camera answering `wrong` at 0xFF00 (a neighbouring member's id) fails the open
  // with 0x8007001F after 2 s of polls and nothing written.
  void ExpectAWrongChipIdTimesOut(uint16_t wrong) {
    EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), wrong), HRESULT(0x8007001F));
    EXPECT_GE(Reads(0, 0xFF00), 20u);
    EXPECT_TRUE(Writes(0).empty());
    EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  }
  // A refused start table (its request and the transport's retry) ends the start with
  // its failure: the sensor stays in standby, frames are never started and 0xEE00 is
  // never written.
  void ExpectARefusedStartTableFailsTheStart(Driver& d) {
    ExpectARefusedWriteEndsTheStart(d, d.row().start_table[0].reg);
  }
  // The same for the request that first writes `reg` in the start.
  void ExpectARefusedWriteEndsTheStart(Driver& d, uint32_t reg) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t before = RequestsBeforeWrite(mark, reg);
    d.StopCamera();
    camsim::Faults faults;
    faults.stall_after = uint32_t(before);
    faults.stall_next = 2;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_EQ(ValuesOf(mark, 0x0100), std::vector<uint32_t>{0});
    EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
    EXPECT_EQ(SensorWrites(mark, 0x3000), std::vector<uint32_t>{1});
  }
  // The stop: frames stopped, the sensor in standby, nothing else; no unknown request
  // over the camera's life.
  void ExpectTheStop(Driver& d) {
    const size_t mark = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0x0100, 0}}));
    EXPECT_EQ(Writes(mark, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3000, 1}}));
    EXPECT_EQ(Unknown(), 0u);
  }
  // A trigger mode stops the frames (0x0100 = 0 after the memory's pulse), flushes and
  // resets the stream, and for members that want it pushes the exposure; a software
  // trigger releases `count` frames; video mode runs free again.
  void ExpectTheTriggerSwitch(Driver& d, uint16_t count, bool exposure_pushed) {
    using Values = std::vector<uint32_t>;
    d.m_trigger_mode = 1;
    size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0, 1, 0}));
    EXPECT_EQ(StreamResets(mark), 3u);
    EXPECT_EQ(Requests(mark, 0x22), exposure_pushed ? 1u : 0u);
    if (exposure_pushed) ExpectTheTiming(d, d.PlbGetExpoTime());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(count), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, count}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
    EXPECT_EQ(StreamResets(mark), 1u);
    d.m_trigger_mode = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  }
  // A refused conversion-gain list (its first row `first`) is answered, and the FPGA is
  // not switched to a mode the sensor never took.
  void ExpectARefusedConversionGainListIsAnswered(Driver& d, uint8_t cg, uint32_t first) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetConversionGain(cg), S_OK);
    camsim::Faults faults;
    faults.stall_after = uint32_t(RequestsBeforeWrite(mark, first));
    faults.stall_next = 2;  // the list and the transport's one retry
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetConversionGain(cg)));
    cam->SetFaults({});
    EXPECT_TRUE(ValuesOf(mark, 0x0C00).empty());
    EXPECT_TRUE(SensorWrites(mark, 0x3030).empty());
  }
};
class FrameMemorySimTest : public FrameMemorySimTestOf<CFrameMemory> {};

}  // namespace ostrel::models::uncooled_b::testing
