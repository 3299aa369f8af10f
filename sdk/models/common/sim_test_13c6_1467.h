// Fixture of the 800 x 620, 800 x 600 and 720 x 540 driver tests: the uncooled fixture
// plus frames read with their 68-byte trailer (consecutive counters, stamps a period apart,
// the transfer the window's size), the counts of an external source, vendor requests
// counted by value, and the scenarios the cameras of the legacy stream stop share (the
// start in trigger mode, a failed cancel, a refused line length, a revision word that
// never comes).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/config/implcfg.h"
#include "catalogue/model_catalogue.h"

#include "models/common/uncooled_sim_test.h"
#include "models/common/io_series_sim_test.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver, class Row>
class SimTest13c6 : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Base = uncooled_a::testing::UncooledSimTest<Driver, Row>;
  using Base::cam;

  // `n` frames of w x h in pixel format `format`; `period_us` given: the stamps, divided
  // by the 100 MHz clock, that far apart.
  void ExpectFrames(Driver& d, size_t n, uint32_t w, uint32_t h, uint8_t format, double period_us = 0) {
    const size_t mark = cam->trace().Mark();
    const uint32_t bytes = format == 0 ? 1 : 2;
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, n, w, h, bytes, Base::buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
      if (period_us > 0) {
        EXPECT_NEAR(double(frames[i].info.timestamp - frames[i - 1].info.timestamp), period_us, period_us / 30);
      }
    }
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kFrame)) {
      EXPECT_EQ(op.length, size_t(w) * h * bytes + 68);
    }
  }
  // On an external source, a count of 5 alone; with the mixed flag also one software pulse.
  void ExpectExternalCounts(Driver& d) {
    for (const uint8_t mixed : {uint8_t(0), uint8_t(1)}) {
      SCOPED_TRACE(int(mixed));
      d.m_mixed_trigger = mixed;
      const size_t mark = cam->trace().Mark();
      ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
      EXPECT_EQ(Base::ValuesOf(mark, 0xEC03), uncooled_b::testing::Values{5});
      EXPECT_EQ(Base::ValuesOf(mark, 0xEC0A),
                mixed != 0 ? (uncooled_b::testing::Values{0, 1, 0}) : uncooled_b::testing::Values{});
    }
  }
  // Vendor requests `request` with value `value` since `mark`.
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest))
      n += op.request == request && op.wire_value == value;
    return n;
  }
  // The legacy stream steps (request 0x01) with `step` since `mark`.
  size_t LegacySteps(size_t mark, uint16_t step) const { return RequestsWith(mark, 0x01, step); }

  // A count of 3 with the pulse in one request `list_request`, then 3 frames of w x h.
  void ExpectCountOfThree(Driver& d, uint8_t list_request, uint32_t w, uint32_t h) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC03), uncooled_b::testing::Values{3});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC0A), (uncooled_b::testing::Values{0, 1, 0}));
    EXPECT_EQ(Base::Requests(mark, list_request), 1u);
    ExpectFrames(d, 3, w, h, 0);
  }
  // External source (the mixed flag `mixed`, with it 0xEC29 set): the counts of
  // ExpectExternalCounts; then continuous: the trigger off. The mark before continuous.
  size_t ExpectExternalThenContinuous(Driver& d, uint8_t mixed) {
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.m_mixed_trigger = mixed;
    size_t mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    if (mixed != 0) {
      EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), uncooled_b::testing::Values{1});
    }
    ExpectExternalCounts(d);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), uncooled_b::testing::Values{0});
    return mark;
  }
  // The sequencer on with step `step` at `t` us and `gain` %.
  void ExpectSequencerStep(Driver& d, uint8_t step, uint32_t t, uint16_t gain) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(1), S_OK);
    ASSERT_EQ(d.SetSequencerExpoTime(step, t), S_OK);
    ASSERT_EQ(d.SetSequencerGain(step, gain), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC50), uncooled_b::testing::Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC52), (uncooled_b::testing::Values{step, step}));
  }
  // The sequencer off re-applies the exposure (`exposure` written); video again: the
  // trigger, the mixed flag and the sequencer off, the exposure again, 2 frames of w x h.
  // The mark before video.
  size_t ExpectSequencerOffThenVideo(Driver& d, uint16_t exposure, uint32_t w, uint32_t h) {
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_FALSE(Base::ValuesOf(mark, exposure).empty());
    d.m_trigger_mode = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), uncooled_b::testing::Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), uncooled_b::testing::Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC50), uncooled_b::testing::Values{0});
    EXPECT_FALSE(Base::ValuesOf(mark, exposure).empty());
    ExpectFrames(d, 2, w, h, 0);
    return mark;
  }

  // Started in a trigger mode (`d` opened, not started): the sensor's switch, the software
  // source, a pulse at a 100 us exposure (`ticks` first on `exposure_low`), then the
  // ordinary exposure and the kept source.
  void ExpectTriggerStartWithOnePulse(Driver& d, uint16_t exposure_low, uint32_t ticks) {
    Base::stream_ = Base::Stream();
    d.m_trigger_mode = 1;
    d.m_trigger_source = 2;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), uncooled_b::testing::Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC01), (uncooled_b::testing::Values{5, 2}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC0A), (uncooled_b::testing::Values{0, 1, 0}));
    const uncooled_b::testing::Values written = Base::ValuesOf(mark, exposure_low);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written[0], ticks);
    EXPECT_EQ(Base::Reg(0xEE00), 1u);
    EXPECT_EQ(d.m_trigger_source, 2);
  }
  // A refused step (the sensor's switch list) inside the cancel's legacy stop of started `d`
  // still lifts the stop, and the failure is answered.
  void ExpectFailedCancelLiftsTheLegacyStop(Driver& d) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    camsim::Faults faults;
    faults.stall_request = 0xDA;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    cam->SetFaults({});
    EXPECT_EQ(LegacySteps(mark, 0), 1u);
    EXPECT_EQ(LegacySteps(mark, 3), 1u);
    EXPECT_TRUE(Base::ValuesOf(mark, 0xEC00).empty());
  }
  // On a camera that opens at 0xFFFF / 0xFEFF: a revision word that never comes fails the
  // open with the read's failure; nothing is written and the revision stays unknown.
  void ExpectARevisionThatNeverComesFailsTheOpen(size_t record, const char* model, const Row& row) {
    cam = &Base::sim.Plug(*camsim::FindProfile(model));
    camsim::Faults faults;
    faults.stall_after = 10;  // the USB open's six requests, the chip-id read (two), the byte, the revision's first
    faults.stall_next = 64;
    cam->SetFaults(faults);
    Base::config = std::make_unique<Implcfg>("TestCam", "ini=" + (Base::dir / "cam.ini").string());
    Base::driver = std::make_unique<Driver>(row, Models().at(record), Base::config.get(), Base::sim.Path(*cam));
    EXPECT_TRUE(FAILED(Base::driver->OpenUSB(nullptr)));
    cam->SetFaults({});
    EXPECT_GE(Base::Reads(0, 0xFFFF), 1u);
    EXPECT_EQ(Base::Requests(0, 0x10), 1u);
    EXPECT_GE(Base::Reads(0, 0xFEFF), 1u);  // asked for, never answered
    EXPECT_TRUE(Base::Writes(0).empty());
    EXPECT_EQ(Base::driver->version(), 0u);
  }
  // A refused line-length list on started `d` is answered and leaves the frame rate (its
  // register `frame_rate`) alone; accepted, the frame rate follows.
  void ExpectRefusedLineLengthAnswered(Driver& d, uint16_t frame_rate) {
    ASSERT_EQ(d.SetPrecise(50), S_OK);
    camsim::Faults faults;
    faults.stall_request = 0xDA;
    cam->SetFaults(faults);
    size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
    cam->SetFaults({});
    EXPECT_TRUE(Base::ValuesOf(mark, frame_rate).empty());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
    EXPECT_FALSE(Base::ValuesOf(mark, frame_rate).empty());
  }
};

}  // namespace ostrel::models::uncooled_e::testing
