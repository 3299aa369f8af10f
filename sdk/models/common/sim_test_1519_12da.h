// Fixture of the driver tests of the cameras that trigger under the legacy stop (the
// legacy-init steps 0 and 3 around a stream register that reads 0xFFFF free-running and 0
// in trigger mode): the uncooled fixture plus the legacy steps, frames stamped 33 ms apart
// and the trigger scenarios these cameras share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver, class Row>
class SimTest1519 : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Base = uncooled_a::testing::UncooledSimTest<Driver, Row>;
  using Values = uncooled_a::testing::Values;
  using Base::cam;

  // Legacy-init steps (request 0x01, index 15) since `mark`, in order.
  Values LegacySteps(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request == 0x01 && op.wire_index == 15) out.push_back(op.wire_value);
    }
    return out;
  }
  // Frames of the programmed size with consecutive counters, stamped 33 ms apart in
  // microseconds (the trailer clock divided by its ticks a microsecond).
  void ExpectFrames(Driver& d, size_t n, uint32_t w, uint32_t h, uint8_t format) {
    const std::vector<PlbFrame> frames = Base::ReadFrames(d, n, w, h, format == 0 ? 1 : 2, Base::buffer_, 68);
    ASSERT_EQ(frames.size(), n);
    for (size_t i = 1; i < n; ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_EQ(frames[i].info.timestamp - frames[i - 1].info.timestamp, 33000u);
    }
  }

  // Software trigger on started `d` under the legacy stop: the stream register 0, the
  // trigger on, the software source; the mark before it.
  size_t ExpectSoftwareTriggerEntered(Driver& d, uint16_t stream) {
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, stream), Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC01), Values{5});
    return mark;
  }
  // Software trigger on started `d` whose sensor triggers too: under the legacy stop the
  // sensor's trigger register `sensor_trigger` 1, the trigger on, the software source.
  void ExpectSensorTriggerEntered(Driver& d, uint32_t sensor_trigger) {
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::SensorValues(mark, sensor_trigger), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC01), Values{5});
  }
  // The cancel: the trigger off and on again under the legacy stop; the mark before it.
  size_t ExpectTheCancel(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), (Values{0, 1}));
    return mark;
  }
  // Video again from a trigger mode: under the legacy stop, the trigger off; the mark before it.
  size_t ExpectVideoUnderTheLegacyStop(Driver& d) {
    d.m_trigger_mode = 0;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{0});
    return mark;
  }
  // A count of 0 to the I/O part is refused and writes nothing.
  void ExpectAZeroCountRefused(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBurstCount(0), HRESULT(0x80070057));
    EXPECT_TRUE(Base::Writes(mark).empty());
  }
  // A trigger mode the camera does not know changes nothing, and the stream is started
  // again: two w x h frames.
  void ExpectAnUnknownTriggerModeRestartsTheStream(Driver& d, uint32_t w, uint32_t h) {
    d.m_trigger_mode = 3;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_TRUE(Base::ValuesOf(mark, 0xEC00).empty());
    ExpectFrames(d, 2, w, h, 0);
  }
  // Stopping puts the sensor in standby; no unknown request; unplugged after.
  void ExpectTheStopInStandbyAndUnplug(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Base::SensorValues(mark, 0x0200), Values{1});
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    this->Unplug();
  }
  // A count of 3 with the pulse; the mark before it, for the caller's checks of its requests.
  size_t ExpectCountOfThree(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    return mark;
  }
  // The count's w x h frames, then the cancel (video and trigger again under the legacy
  // stop) and continuous (the free-running stream, the trigger off); the mark before the
  // continuous step.
  size_t ExpectCancelThenContinuous(Driver& d, uint16_t stream, uint32_t w, uint32_t h) {
    ExpectFrames(d, 3, w, h, 0);
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(Base::ValuesOf(mark, stream), (Values{0xFFFF, 0}));
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, stream), Values{0xFFFF});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{0});
    return mark;
  }
  // Strobe delay 100 us and duration 1000 us in the I/O part's ticks.
  void ExpectStrobeTicks(Driver& d, uint64_t delay, uint64_t duration) {
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(uint64_t(Base::Reg(0xEC1C)) << 16 | Base::Reg(0xEC1D), delay);
    ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
    EXPECT_EQ(uint64_t(Base::Reg(0xEC1E)) << 16 | Base::Reg(0xEC1F), duration);
  }
  // The sequencer on with step 1 at 10 ms and 200 %, its registers one by one; the mark
  // before it.
  size_t ExpectSequencerStepOne(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetSequencerMode(1), S_OK);
    EXPECT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
    EXPECT_EQ(d.SetSequencerGain(1, 200), S_OK);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC50), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC52), (Values{1, 1}));
    return mark;
  }
  // The sequencer off re-applies the exposure (`exposure` written); external trigger with
  // the mixed flag; video again: the trigger off, the mixed flag and the sequencer off, the
  // exposure again, w x h frames.
  void ExpectSequencerOffExternalThenVideo(Driver& d, uint16_t stream, uint16_t exposure, uint32_t w, uint32_t h) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_FALSE(Base::ValuesOf(mark, exposure).empty());
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{1});
    d.m_trigger_mode = 0;
    d.m_mixed_trigger = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, stream), Values{0xFFFF});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC50), Values{0});
    EXPECT_FALSE(Base::ValuesOf(mark, exposure).empty());
    ExpectFrames(d, 2, w, h, 0);
  }
  // The same for the cameras whose sensor leaves its trigger mode (no stream register): in
  // video mode the sensor's trigger register `sensor_trigger` and 0xEC00 go to 0.
  void ExpectSequencerOffExternalThenVideoBySensor(Driver& d, uint32_t sensor_trigger, uint32_t w, uint32_t h) {
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_FALSE(Base::ValuesOf(mark, 0xEC05).empty());
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), Values{1});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{1});
    d.m_trigger_mode = 0;
    d.m_mixed_trigger = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC29), Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC50), Values{0});
    EXPECT_EQ(Base::ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(Base::SensorValues(mark, sensor_trigger), Values{0});
    EXPECT_FALSE(Base::ValuesOf(mark, 0xEC05).empty());
    ExpectFrames(d, 2, w, h, 0);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  // `d` started in software trigger mode: the stream register 0, the trigger on with the
  // kept source, 0xEE00 set; a count of 3 brings w x h frames.
  void ExpectStartedArmed(Driver& d, uint16_t stream, uint32_t w, uint32_t h) {
    EXPECT_EQ(Base::Reg(stream), 0u);
    EXPECT_EQ(Base::Reg(0xEC00), 1u);
    EXPECT_EQ(Base::Reg(0xEC01), 5u);
    EXPECT_EQ(Base::Reg(0xEE00), 1u);
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    ExpectFrames(d, 3, w, h, 0);
  }
  // Deep samples on started `d` under the legacy stop and the stream hold: the line length
  // at `line_reg` becomes `line`, the full frame's ring 29 deep frames, which stream.
  void ExpectDeepUnderTheStreamHold(Driver& d, uint16_t line_reg, uint32_t line) {
    d.m_pixel_format = 2;
    const size_t mark = cam->trace().Mark();
    d.SetHighBitDepth(true);
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    EXPECT_EQ(Base::ValuesOf(mark, 0xB200), (Values{1, 0}));
    EXPECT_EQ(Base::ValuesOf(mark, 0x0200), Values{1});
    EXPECT_EQ(Base::Reg(line_reg), line);
    EXPECT_EQ(Base::Reg(0xB600), 29u);
    ExpectFrames(d, 2, 3840, 2160, 2);
  }
  // A cancel on `d` (started in trigger mode) whose flush's stream reset fails still starts
  // the stream again and answers the failure; the mark before it.
  size_t ExpectFailedCancelResumes(Driver& d) {
    camsim::Faults faults;
    faults.stall_request = 0x2A;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    cam->SetFaults({});
    EXPECT_EQ(LegacySteps(mark), (Values{0, 3}));
    return mark;
  }
};

}  // namespace ostrel::models::uncooled_e::testing
