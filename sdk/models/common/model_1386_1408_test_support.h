// Fixture of the driver tests of the 0x178B cameras (1386, 1408): the FPGA's frame length
// and line length as the camera holds them, stamped frames of the programmed period, and
// the start, stop, bandwidth, gain and trigger checks both cameras pass alike.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "models/common/trace_sim_test.h"
#include "models/common/model_1408.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver, class Row>
class Sim178bTest : public uncooled_c::testing::IoTriggerSimTest<Driver, Row> {
 protected:
  using Base = uncooled_c::testing::IoTriggerSimTest<Driver, Row>;
  using Values = std::vector<uint32_t>;
  using Base::cam;

  uint32_t Pair(uint16_t high, uint16_t low) const { return this->Reg(high) << 16 | this->Reg(low); }
  // The frame period the I/O block counts (bits 32-47, 16-31, 0-15).
  uint64_t Period() const {
    return uint64_t(this->Reg(0xEC24)) << 32 | uint64_t(this->Reg(0xEC29)) << 16 | this->Reg(0xEC25);
  }
  // The 3072 x 2048 cameras hold the exposure the arithmetic gives for `t` at FPGA
  // revision `revision`: frame, ticks, the shutter (0xEC2B / 0xEC2A from 1792, else
  // 0xEC42) in the FPGA and the sensor, the frame period.
  void ExpectExposureOnTheWire(const Driver& d, uint32_t t, uint16_t revision) {
    const Exposure178b e = ExposureOf1408({t, d.line_length(), d.m_precise, d.min_frame(), d.index(),
                                           d.PlbIsHighDepth(), revision, d.m_burst_count});
    const bool later = revision >= kRevision1792;
    EXPECT_EQ(Pair(0x4000, 0x5000), e.frame);
    EXPECT_EQ(Pair(0xEC05, 0xEC06), e.ticks);
    EXPECT_EQ(later ? Pair(0xEC2A, 0xEC2B) : this->Reg(0xEC42), later ? e.shutter : e.shutter & 0xFFFF);
    EXPECT_EQ(this->I2c(0x3034) | this->I2c(0x3035) << 8 | this->I2c(0x3036) << 16, e.shutter & 0x1FFFF);
    EXPECT_EQ(Period(), e.period);
  }
  // A chip id that never comes (every register read refused): the poll's time-out
  // 0x8007001F; a version word that never comes: the read's failure. Either way no
  // version kept (neither reload nor the later parts) and nothing written.
  void ExpectAChipIdOrVersionThatNeverComesFailsTheOpen(size_t record, const char* model, const Row& row) {
    const struct {
      const char* name;
      camsim::Faults faults;
      bool timed_out;
    } cases[] = {{"chip id", {.stall_request = 0x0A}, true},
                 // The open's check, the chip id's read and the capability byte go through.
                 {"version word", {.stall_next = 4, .stall_after = 9}, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      cam = &this->sim.Plug(*camsim::FindProfile(model));
      cam->SetFaults(c.faults);
      this->config = std::make_unique<Implcfg>("TestCam", "ini=" + (this->dir / "cam.ini").string());
      this->driver = std::make_unique<Driver>(row, Models().at(record), this->config.get(), this->sim.Path(*cam));
      const HRESULT hr = this->driver->OpenUSB(nullptr);
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(hr == HRESULT(0x8007001F), c.timed_out);
      if (!c.timed_out) {
        EXPECT_EQ(this->Requests(0, 0x10), 1u);
      }
      EXPECT_EQ(this->driver->version(), 0u);
      EXPECT_EQ(this->driver->GetCaps() & 0x30000001u, 0u);
      EXPECT_TRUE(this->Writes(0).empty());
      this->Unplug();
    }
  }
  // Binned, a depth change writes the depth word alone before the bandwidth (line length
  // `line`); frames of two-byte samples.
  void ExpectABinnedDepthChangeWritesTheDepthWordOnly(Driver& d, uint32_t line) {
    d.m_pixel_format = 2;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    EXPECT_EQ(this->ValuesOf(mark, 0x0200), Values{1});
    EXPECT_TRUE(this->Writes(mark, camsim::Space::kSonyI2c).size() <= 5u);  // at most the exposure's hold
    EXPECT_TRUE(this->I2cValues(mark, 0x33B9).empty());
    EXPECT_EQ(this->Reg(0x8000), line);
    ExpectStampedFrames(d, 1536, 1024, 2);
  }
  // Every write of the bandwidth goes out; the first refused one (the transfer word, the
  // line length, the frame memory's packing) is answered and the frame rate is not applied;
  // the line length `line` of 100 % is kept for the next exposure.
  void ExpectARefusedBandwidthWriteIsAnswered(Driver& d, uint32_t line) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(50, false), S_OK);
    const size_t requests = cam->trace().CountSince(mark, camsim::OpKind::kVendorRequest);
    ASSERT_GE(requests, 3u);
    for (const size_t refused : {requests - 1, requests - 2, requests - 3}) {
      SCOPED_TRACE(refused);
      camsim::Faults faults;
      faults.stall_after = uint32_t(refused);
      faults.stall_next = 1;
      cam->SetFaults(faults);
      mark = cam->trace().Mark();
      EXPECT_TRUE(FAILED(d.SetBandwidth(100, true)));
      cam->SetFaults({});
      EXPECT_EQ(d.line_length(), line);
      if (refused == requests - 3) {
        EXPECT_EQ(this->ValuesOf(mark, 0x8000), Values{line});  // the rest still sent
      }
      EXPECT_TRUE(this->ValuesOf(mark, 0xEC06).empty());
      EXPECT_TRUE(this->Writes(mark, camsim::Space::kSonyI2c).empty());
    }
  }
  // Frames of the window at the programmed period: frame length x line length at 27
  // clocks a microsecond.
  void ExpectStampedFrames(Driver& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 3, w, h, bytes, this->buffer_, 68);
    ASSERT_EQ(frames.size(), 3u);
    group2::testing::ExpectFramesStampedAtThePeriod(frames, double(Pair(0x4000, 0x5000)) * this->Reg(0x8000) / 27.0);
  }
  // An opened camera started in external trigger mode with source 1: the trigger armed
  // with the kept source after 0xEE00.
  void ExpectAStartInTriggerModeArmsTheTrigger(Driver& d) {
    d.m_trigger_mode = 2;
    d.m_trigger_source = 1;
    this->stream_ = this->Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(this->ValuesOf(0, 0x0A00), (Values{0xFFFF, 0, 2}));
    EXPECT_EQ(this->ValuesOf(0, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(this->ValuesOf(0, 0xEC01), Values{1});
  }
  // An opened camera whose sensor writes (request `request`) are refused: the start
  // fails with no readout mode and no 0xEE00.
  void ExpectARefusedSensorTableEndsTheStart(Driver& d, uint8_t request) {
    this->stream_ = this->Stream();
    camsim::Faults faults;
    faults.stall_request = request;
    cam->SetFaults(faults);
    EXPECT_TRUE(FAILED(d.StartCamera(0)));
    cam->SetFaults({});
    EXPECT_TRUE(this->ValuesOf(0, 0x2000).empty());
    EXPECT_TRUE(this->ValuesOf(0, 0xEE00).empty());
  }
  // A started camera whose binned start-up has its readout select (the last 0x2000 write)
  // refused: the mode's sensor rows (0x300E = 0x23 among them) go out only where the row's
  // start writes them whatever the select answered (`rows_anyway`); either way the start
  // carries on to the frames.
  void ExpectARefusedReadoutSelect(Driver& d, bool rows_anyway) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.InitSensor(), S_OK);
    size_t before = 0, at = 0;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kVendorRequest) ++before;
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == 0x2000) at = before;
    }
    ASSERT_GT(at, 0u);
    camsim::Faults faults;
    faults.stall_after = uint32_t(at - 1);
    faults.stall_next = 1;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.InitSensor(), S_OK);
    cam->SetFaults({});
    EXPECT_EQ(this->I2cValues(mark, 0x300E), rows_anyway ? Values{0x23} : Values{});
    EXPECT_EQ(this->ValuesOf(mark, 0xEE00), Values{1});
  }
  // Stopping writes nothing but the sensor's standby; no unknown request; unplugged after.
  void ExpectTheStopAndUnplug(Driver& d) {
    const size_t stop = cam->trace().Mark();
    d.StopCamera();
    EXPECT_TRUE(this->Writes(stop).empty());
    EXPECT_EQ(this->Writes(stop, camsim::Space::kSonyI2c), (group2::testing::WriteList{{0x3009, 1}}));
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    this->Unplug();
  }
  // The frame-rate bounds of line length `base`; bandwidth 50 % doubles the line length and
  // applies the frame rate again; exposures from 0 to 2 s, each checked by `on_the_wire`.
  template <class Check>
  void ExpectBandwidthAndExposures(Driver& d, uint32_t base, Check on_the_wire) {
    EXPECT_EQ(d.GetMaxFrameRate(), 270000000u / (2128 * base));
    EXPECT_EQ(d.GetMinFrameRate(), 270000000u / (base * 131070) + 1);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_EQ(d.line_length(), 2 * base);
    EXPECT_EQ(this->Reg(0x8000), d.line_length());
    EXPECT_FALSE(this->ValuesOf(mark, 0xEC06).empty());  // the frame rate applied again
    on_the_wire(d.PlbGetExpoTime());
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    for (const uint32_t t : {0u, 1000u, 100000u, 2000000u}) {
      SCOPED_TRACE(t);
      ASSERT_EQ(d.SetExpoTimeInternal(t), S_OK);
      on_the_wire(t);
    }
  }
  // Gain `gain` as the sensor's code `code` under its register hold.
  void ExpectTheGainOnTheSensor(Driver& d, uint16_t gain, uint32_t code) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(this->I2cValues(mark, 0x301F), Values{code});
    EXPECT_EQ(this->I2cValues(mark, 0x3020), Values{0});
    EXPECT_EQ(this->I2cValues(mark, 0x3007), (Values{1, 0}));
  }
  // Software trigger from video: the output stopped and in trigger mode under one legacy
  // hold, the trigger on with the software source.
  void ExpectSoftwareTriggerEntered(Driver& d) {
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0, 2}));
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(this->ValuesOf(mark, 0xEC01), Values{5});
    this->ExpectOneLegacyHold(mark);
  }
  // Continuous: the output free running; the cancel: off and on again under the legacy stop.
  void ExpectContinuousThenCancel(Driver& d) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), Values{0xFFFF});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0, 2}));
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), (Values{0, 0, 1}));
    this->ExpectOneLegacyHold(mark);
  }
  // Video again: the output free running, the trigger off; the mark before it.
  size_t ExpectVideoAgain(Driver& d) {
    d.m_trigger_mode = 0;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(this->ValuesOf(mark, 0x0A00), Values{0xFFFF});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    return mark;
  }
};

}  // namespace ostrel::models::uncooled_e::testing
