// Fixture of the driver tests of the I/O-block cameras that switch the sensor into
// trigger operation inside the legacy hold (here CFpga1920Model for cameras 14E5, 13BD,
// 14EB and 13B9, CModel120B, CModel1268, CModel1457; in group D CPid12A3,
// CPid12A7 and CPid13B3)
// on a parameterised record: the engine's 32-bit tick pairs, the legacy steps, the
// trigger scenario's sections those cameras pass alike, and the whole scenario of the
// four 1920 x 1200 cameras 14E5, 13BD, 14EB and 13B9. What they do differently (the I/O clock, how
// the count's pulse travels, what the cancel and the switch to external send, the sequencer's
// registers) comes in as `IoTriggerScenario`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/trace_sim_test.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_c::testing {

// What one camera answers in the trigger scenario.
struct IoTriggerScenario {
  double ticks_per_us;             // the I/O clock of the strobe and sequencer ticks
  uint8_t pulse_request;           // the request that carries the count's pulse
  size_t pulse_requests;           // how many of them (0: register by register)
  bool cancel_reapplies_exposure;  // the cancel writes the exposure again
  bool external_resyncs;           // software to external re-syncs the sensor (0xEC00)
  uint16_t step_exposure_high;     // the sequencer's step-1 exposure ticks
  uint16_t step_exposure_low;
  uint16_t step_gain;  // and its gain code
};

template <class Driver, class Row>
class IoTriggerSimTest : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Values = uncooled_a::testing::Values;
  using uncooled_a::testing::UncooledSimTest<Driver, Row>::cam;

  uint64_t Engine(uint16_t high, uint16_t low) const {
    return uint64_t(this->Reg(high)) << 16 | this->Reg(low);
  }
  // Vendor requests `request` with wire value `value` since `mark`.
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      n += op.request == request && op.wire_value == value;
    }
    return n;
  }
  // Exactly one legacy hold (request 0x01 with 0) and one release (0x01 with 3) since `mark`.
  void ExpectOneLegacyHold(size_t mark) const {
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);
    EXPECT_EQ(RequestsWith(mark, 0x01, 0), 1u);
    EXPECT_EQ(RequestsWith(mark, 0x01, 3), 1u);
  }

  // The scenario's sections, in the order the scenarios run them.
  // The strobe duration goes to the engine's registers only.
  void ExpectTheStrobeDurationInTheEngine(Driver& d) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
    EXPECT_FALSE(this->Writes(mark).empty());
    for (const auto& [reg, value] : this->Writes(mark)) EXPECT_EQ(reg & 0xFF00, 0xEC00u);
  }
  // Software trigger from video inside the legacy hold: source 5, the sensor in trigger
  // operation.
  void ExpectSoftwareTriggerFromVideo(Driver& d) {
    d.m_trigger_mode = 1;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    ExpectOneLegacyHold(mark);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{1});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC01), Values{5});
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{1});
  }
  // A count of 3 with its pulse in `pulse_requests` requests `pulse_request`, three frames.
  void ExpectACountOfThree(Driver& d, uint8_t pulse_request, size_t pulse_requests) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(this->Requests(mark, pulse_request), pulse_requests);
    EXPECT_EQ(this->ReadFrames(d, 3, 1920, 1200, 1, this->buffer_, 68).size(), 3u);
  }
  // 0xFFFF: back to free running, the sensor out of trigger operation, no continuous count.
  void ExpectFreeRunningAgain(Driver& d) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{0});
    EXPECT_TRUE(this->ValuesOf(mark, 0xEC03).empty());
  }
  // 0: out of and into trigger mode inside the legacy hold; the mark for the caller's checks.
  size_t ExpectTheCancel(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), (Values{0, 1}));
    ExpectOneLegacyHold(mark);
    return mark;
  }
  // A burst count of 0 is refused and writes nothing.
  void ExpectAZeroBurstCountRefused(Driver& d) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
    EXPECT_TRUE(this->Writes(mark).empty());
  }
  // The sequencer in `mode`: step 1's exposure from t - 14 us in ticks (below the offset
  // 0 ticks, not wrapped) in `high`/`low`, its gain code + 1 in `gain`.
  void ExpectTheSequencerStep(Driver& d, uint16_t mode, uint16_t high, uint16_t low, uint16_t gain,
                              uint64_t ticks) {
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(mode), S_OK);
    ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{mode});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC52), (Values{1, 1}));
    EXPECT_EQ(Engine(high, low), ticks);
    EXPECT_EQ(this->Reg(gain), 61u);
    ASSERT_EQ(d.SetSequencerExpoTime(1, 3), S_OK);
    EXPECT_EQ(Engine(high, low), 0u);
  }
  // Back to video from a trigger mode: trigger operation, mixed flag and sequencer off;
  // the mark for the caller's checks.
  size_t ExpectTheEngineInVideoAgain(Driver& d) {
    d.m_trigger_mode = 0;
    const size_t mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{0});
    return mark;
  }
  // And the sensor in free run.
  size_t ExpectVideoAgain(Driver& d) {
    const size_t mark = ExpectTheEngineInVideoAgain(d);
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{0});
    return mark;
  }
  // A frame of `width` x `height` after it and nothing the camera did not know.
  void ExpectAFrameAndNoUnknownRequest(Driver& d, uint32_t width = 1920, uint32_t height = 1200) {
    EXPECT_EQ(this->ReadFrames(d, 1, width, height, 1, this->buffer_, 68).size(), 1u);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  // The cameras whose sensor keeps its trigger mode at page 2 0x0B (CModel120B, CPid13B3),
  // in software trigger: a count of 3 as the count and its pulse alone, three frames of
  // `width` x `height`; external without the mixed flag, a count with no pulse; with the
  // flag the pulse follows; 0xFFFF back to free running without a legacy stop or a count;
  // 0 out of and into trigger mode with the stream stopped, started and flushed; a zero
  // burst count refused.
  void ExpectCountsTheMixedFlagFreeRunAndTheCancel(Driver& d, uint32_t width, uint32_t height) {
    using group2::testing::WriteList;
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
    EXPECT_EQ(this->ReadFrames(d, 3, width, height, 1, this->buffer_, 68).size(), 3u);
    // External: the mixed flag as the switch leaves it, then a count.
    const auto external_count = [&](uint8_t mode, uint32_t mixed, uint16_t count) {
      size_t at = cam->trace().Mark();
      d.SetTriggerMode(mode);
      EXPECT_EQ(this->ValuesOf(at, 0xEC29), Values{mixed});
      at = cam->trace().Mark();
      EXPECT_EQ(d.SoftwareTrigger(count), S_OK);
      return at;
    };
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    // Without the mixed flag the count and no pulse; with it the pulse follows.
    mark = external_count(1, 0, 5);
    EXPECT_EQ(this->Writes(mark), (WriteList{{0xEC03, 5}}));
    d.m_mixed_trigger = 1;
    mark = external_count(2, 1, 1);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    d.m_mixed_trigger = 0;
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->Requests(mark, 0x01), 0u);
    EXPECT_TRUE(this->ValuesOf(mark, 0xEC03).empty());
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(this->Requests(mark, 0x01), 2u);
    EXPECT_EQ(this->ValuesOf(mark, 0xB200), (Values{1, 0}));
    ExpectAZeroBurstCountRefused(d);
  }
  // Back to video from a trigger mode: trigger, mixed flag and sequencer off, exposure and
  // gain again, a frame of `width` x `height`, nothing the camera did not know.
  void ExpectVideoAgainWithTheExposure(Driver& d, uint32_t width, uint32_t height) {
    const size_t mark = ExpectTheEngineInVideoAgain(d);
    EXPECT_FALSE(this->ValuesOf(mark, 0xEC05).empty());
    ExpectAFrameAndNoUnknownRequest(d, width, height);
  }

  // In software trigger: a count whose writes are refused sends no pulse; a cancel whose
  // flush hold is refused (after the stream's stop, request `stop_request`) fails and still
  // starts the stream again with the same request.
  void ExpectARefusedCountSendsNoPulseAndARefusedCancelRestarts(Driver& d, uint8_t stop_request) {
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    camsim::Faults faults;
    faults.stall_next = 2;
    cam->SetFaults(faults);
    size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(3)));
    cam->SetFaults({});
    EXPECT_TRUE(this->ValuesOf(mark, 0xEC0A).empty());
    faults = {};
    faults.stall_after = 1;  // the stop goes through, the flush's hold does not
    faults.stall_next = 2;
    cam->SetFaults(faults);
    mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    cam->SetFaults({});
    EXPECT_EQ(this->Requests(mark, stop_request), 2u);  // the start follows on the failure
  }
  // The I/O lines through the camera's I/O interface on `ticks_per_us`, and the strobe's
  // delay (100 us) and duration (40 us) in ticks of it.
  void ExpectTheIoLinesAndTheStrobeOnTheClock(Driver& d, uint32_t ticks_per_us) {
    this->ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, ticks_per_us);
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), 100u * ticks_per_us);
    ASSERT_EQ(d.SetStrobeDuration(40), S_OK);
    EXPECT_EQ(Engine(0xEC1E, 0xEC1F), 40u * ticks_per_us);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }

  // On a camera started at full resolution: the strobe delay as the I/O mix-in's ticks and
  // the duration; software trigger from video; a count of 3; 0xFFFF; the cancel (the
  // exposure written again or not); a zero burst count; external from software without
  // the mixed flag, then a count that writes the count alone; the sequencer, the exposure
  // again when it is switched off; video again.
  void ExpectTriggerCountsStrobeAndTheSequencer(Driver& d, const IoTriggerScenario& want) {
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), d.CIoUsb::TicksOf(100));
    EXPECT_EQ(d.CIoUsb::TicksOf(100), uint32_t(100 * want.ticks_per_us));
    ExpectTheStrobeDurationInTheEngine(d);
    ExpectSoftwareTriggerFromVideo(d);
    ExpectACountOfThree(d, want.pulse_request, want.pulse_requests);
    ExpectFreeRunningAgain(d);
    size_t mark = ExpectTheCancel(d);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC05).empty(), !want.cancel_reapplies_exposure);
    ExpectAZeroBurstCountRefused(d);
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00).empty(), !want.external_resyncs);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->Writes(mark), (group2::testing::WriteList{{0xEC03, 3}}));
    ExpectTheSequencerStep(d, 2, want.step_exposure_high, want.step_exposure_low, want.step_gain,
                           uint64_t(19986 * want.ticks_per_us));
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(0), S_OK);
    EXPECT_FALSE(this->ValuesOf(mark, 0xEC05).empty());
    ExpectVideoAgain(d);
    ExpectAFrameAndNoUnknownRequest(d);
  }
};

}  // namespace ostrel::models::uncooled_c::testing
