// Fixture of the tests of drivers on the pair-register boards whose frame timing runs at
// 72 MHz (the uncooled cameras of the 6224 x 4168 and 9568 x 6380 sensors): a start as the
// camera object makes it, the frame length and burst time as the camera holds them, frames
// stamped at the programmed period, and the scenarios these drivers share: trigger count 3
// with strobe and video again, and the still switch at the still's fastest rate.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "models/frame/hw_list.h"
#include "models/common/trace_sim_test.h"
#include "win/clock.h"

namespace ostrel::models::group2::testing {

// The 11 exposure rows of these boards as the camera reads them back: the shutter line
// (15 bits of two sensor rows), the frame length, the exposure and shutter clocks and the
// 48-bit burst time.
struct ExposureWords {
  uint32_t shutter, frame;
  uint64_t exposure_clocks, shutter_clocks, burst_time;
  friend bool operator==(const ExposureWords&, const ExposureWords&) = default;
};
inline std::ostream& operator<<(std::ostream& o, const ExposureWords& w) {
  return o << "shutter line " << w.shutter << " frame " << w.frame << " exposure " << w.exposure_clocks
           << " shutter clocks " << w.shutter_clocks << " T " << w.burst_time;
}
inline ExposureWords ExposureWordsOf(const HwList& list) {
  std::vector<std::pair<uint32_t, uint32_t>> p;
  for (const HwTriple& t : list.triples()) p.emplace_back(t.reg, t.value);
  EXPECT_EQ(p.size(), 11u);
  if (p.size() != 11) return {};
  return {.shutter = (p[0].second & 0xFF) | (p[1].second & 0x7F) << 8,
          .frame = p[2].second << 16 | p[3].second,
          .exposure_clocks = uint64_t(p[4].second) << 16 | p[5].second,
          .shutter_clocks = uint64_t(p[6].second) << 16 | p[7].second,
          .burst_time = uint64_t(p[8].second) << 32 | uint64_t(p[9].second) << 16 | p[10].second};
}

// The 11 rows of `w` in the order the camera receives them, the shutter line's low byte at
// sensor register `shutter_row` and its high bits at the next.
inline std::vector<std::pair<uint32_t, uint32_t>> ExposureRows(uint32_t shutter_row, const ExposureWords& w) {
  return {{0x1000, shutter_row << 8 | (w.shutter & 0xFF)},
          {0x1000, (shutter_row + 1) << 8 | (w.shutter >> 8)},
          {0x4000, w.frame >> 16},
          {0x5000, w.frame & 0xFFFF},
          {0xEC05, uint32_t(w.exposure_clocks >> 16)},
          {0xEC06, uint32_t(w.exposure_clocks & 0xFFFF)},
          {0xEC42, uint32_t(w.shutter_clocks >> 16)},
          {0xEC43, uint32_t(w.shutter_clocks & 0xFFFF)},
          {0xEC24, uint32_t(w.burst_time >> 32)},
          {0xEC29, uint32_t(w.burst_time >> 16 & 0xFFFF)},
          {0xEC25, uint32_t(w.burst_time & 0xFFFF)}};
}

template <class Driver, class Row>
class PairBoardSimTest : public Group2SimTest<Driver, Row> {
 protected:
  using Base = Group2SimTest<Driver, Row>;

  // The sensor's start, then the pipeline's second step (bandwidth, frame rate, exposure).
  void Start(Driver& d, uint8_t index) {
    ASSERT_EQ(d.StartCamera(index), S_OK);
    d.InitPipeLineStep2();
  }
  uint32_t Pair(uint16_t high, uint16_t low) const { return this->Reg(high) << 16 | this->Reg(low); }
  uint32_t FrameLength() const { return Pair(0x4000, 0x5000); }
  // The 48-bit frame-memory time of a burst at 0xEC24 / 0xEC29 / 0xEC25.
  uint64_t BurstTime() const {
    return uint64_t(this->Reg(0xEC24)) << 32 | uint64_t(this->Reg(0xEC29)) << 16 | this->Reg(0xEC25);
  }
  // Three frames of the window at the programmed period (frame length x line length at 72
  // clocks a microsecond), stamped at the footer's clock.
  void ExpectStampedFrames(Driver& d, uint32_t w, uint32_t h, uint32_t bytes) {
    const std::vector<PlbFrame> frames = this->ReadFrames(d, 3, w, h, bytes, buffer_);
    ExpectFramesStampedAtThePeriod(frames, double(FrameLength()) * this->Reg(0x8000) / 72.0);
  }
  void Unplug() {
    stream_.reset();
    this->driver.reset();
    if (this->cam != nullptr) this->sim.Unplug(*this->cam);
    this->cam = nullptr;
  }
  void TearDown() override {
    stream_.reset();
    Base::TearDown();
  }

  // On a camera in trigger mode: 0xFFFF leaves it; strobe delay and duration in 72 MHz
  // ticks; video mode again; then the stream ends and no request went unrecognised.
  void ExpectTriggerOffStrobeAndVideoAgain(Driver& d) {
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    EXPECT_EQ(this->Reg(0x0A00), 0xFFFFu);
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(Pair(0xEC1C, 0xEC1D), 7200u);
    ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
    EXPECT_EQ(Pair(0xEC1E, 0xEC1F), 72000u);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    EXPECT_EQ(this->Reg(0x0A00), 0xFFFFu);
    stream_.reset();
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  // On a started camera streaming w x h: software trigger mode arms the FPGA with the
  // software source; count 3 writes the count, the burst time (3 x frame length + the
  // shortest frame `min_frame`) x line length and the pulse, and three frames come; an
  // external source arms a count without a pulse; 0xFFFF leaves trigger mode; strobe delay
  // and duration in 72 MHz ticks; video mode again. No unknown request.
  void ExpectTriggerCountThreeStrobeAndVideoAgain(Driver& d, uint32_t w, uint32_t h, uint32_t min_frame) {
    stream_ = this->Stream();
    ASSERT_EQ(d.StartSensor(), S_OK);
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    EXPECT_EQ(this->Reg(0xEC01), 5u);
    EXPECT_EQ(this->Reg(0x0A00), 0u);
    const size_t before = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Reg(0xEC03), 3u);
    EXPECT_EQ(BurstTime(), (3ull * FrameLength() + min_frame) * this->Reg(0x8000));
    EXPECT_EQ(this->Writes(before).back(), (std::pair<uint32_t, uint32_t>{0xEC0A, 0}));
    this->ReadFrames(d, 3, w, h, 1, buffer_);
    win::SleepMs(2000);
    EXPECT_EQ(this->cam->trace().Since(before, camsim::OpKind::kFrame).size(), 3u);
    d.m_trigger_source = 1;
    const size_t external = this->cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
    for (const auto& [reg, value] : this->Writes(external)) EXPECT_NE(reg, 0xEC0Au);
    ExpectTriggerOffStrobeAndVideoAgain(d);
  }

  // On a camera started at index 0 with an exposure shorter than every readout's frame
  // and `precise` applied: each still index 1 ... `stills` - 1 programs its window and runs
  // at its fastest rate (a frame of at least its height + `margin` lines) while `precise`
  // stays stored; back at index 0 the full window and the stored rate again.
  void ExpectStillSwitchesAtTheFastestRate(Driver& d, const ModelRecord& model, uint32_t precise, uint8_t stills,
                                           uint32_t margin) {
    const uint32_t stored_frame = FrameLength();
    for (uint8_t still = 1; still < stills; ++still) {
      SCOPED_TRACE(int(still));
      ASSERT_EQ(d.SwitchStill(still, 1, 0), S_OK);
      EXPECT_EQ(this->Reg(0xA200) * 4, model.restab[still].width);
      EXPECT_EQ(this->Reg(0xA400), model.restab[still].height);
      EXPECT_EQ(this->Reg(0x0A00), 0xFFFFu);
      const uint32_t fastest = 720000000u / (d.GetMaxFrameRate() * this->Reg(0x8000));
      const uint32_t want = std::max(fastest, model.restab[still].height + margin);
      EXPECT_EQ(FrameLength(), want + (want & 1));
      EXPECT_EQ(d.m_precise, precise);  // put back, not applied
      ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
      EXPECT_EQ(this->Reg(0xA200) * 4, model.restab[0].width);
      EXPECT_EQ(FrameLength(), stored_frame);  // applied again on the way back
    }
  }

  // The stop closes the run gate and puts the sensor in standby; no unknown request was
  // seen; the camera goes.
  void ExpectStopToStandbyThenUnplug(Driver& d) {
    stream_.reset();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(this->Reg(0x0A00), 0u);
    EXPECT_EQ(this->Reg(0x1000), 0x0001u);
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }

  // AlignRoi at each case's readout index.
  struct AlignCase {
    uint8_t index;
    RoiRect in, out;
  };
  void ExpectAlignedRegions(Driver& d, std::span<const AlignCase> cases) {
    for (const AlignCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " {" << c.in.left << ", " << c.in.top << ", "
                                        << c.in.right << ", " << c.in.bottom << "}");
      Start(d, c.index);
      EXPECT_EQ(d.AlignRoi(c.in), c.out);
    }
  }

  // At the full readout `full_width` wide: a region's window counted from the right edge
  // (offset (full width - right + x_add) / 4), the fastest rate over its height + `margin`
  // lines at line length `line`, stamped frames of it; the all-zero region the whole width.
  void ExpectARegionOfTheFullReadoutStreams(Driver& d, uint32_t full_width, uint32_t x_add, uint32_t margin,
                                            uint32_t line) {
    Start(d, 0);
    const RoiRect roi = d.AlignRoi({100, 100, 300, 200});
    d.WriteRoiRegisters(roi);
    const uint32_t w = uint32_t(roi.right - roi.left), h = uint32_t(roi.bottom - roi.top);
    EXPECT_EQ(this->Reg(0xA200) * 4, w);
    EXPECT_EQ(this->Reg(0xA400), h);
    EXPECT_EQ(this->Reg(0xA600), (full_width - uint32_t(roi.right) + x_add) / 4);
    EXPECT_EQ(d.GetMaxFrameRate(), 720000000u / ((h + margin) * line));
    stream_ = this->Stream();
    ASSERT_EQ(d.StartSensor(), S_OK);
    ExpectStampedFrames(d, w, h, 1);
    stream_.reset();
    d.WriteRoiRegisters({});
    EXPECT_EQ(this->Reg(0xA200) * 4, full_width);
  }

  // On a started camera in software trigger mode: trigger count 0 halts the stream with
  // legacy step 0 and resumes it with step 3 on every way out; with the frame-memory flush
  // refused, the failure is the answer and step 3 is still sent.
  void ExpectACancelWhoseFlushFailsStillResumesTheStream(Driver& d) {
    camsim::Faults faults;
    faults.stall_request = 0x2A;
    this->cam->SetFaults(faults);
    const size_t mark = this->cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    std::vector<uint16_t> steps;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x01) steps.push_back(op.wire_value);
    }
    EXPECT_EQ(steps, (std::vector<uint16_t>{0, 3}));
  }
  // A burst count of 0 is refused with E_INVALIDARG, nothing written.
  void ExpectBurstCountZeroRefusedWithNothingWritten(Driver& d) {
    const size_t mark = this->cam->trace().Mark();
    EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
    EXPECT_TRUE(this->Writes(mark).empty());
    EXPECT_TRUE(this->cam->trace().Since(mark, camsim::OpKind::kBulkListBegin).empty());
  }

  std::unique_ptr<camsim::FrameStream> stream_;
  std::vector<uint8_t> buffer_;
};

}  // namespace ostrel::models::group2::testing
