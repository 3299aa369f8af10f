// Fixture of the driver tests of the FPGA-timed 1920 x 1200 cameras (fpga_timed_1920.h:
// CPid12A3, CPid12A7) on a parameterised record: the trigger scenario both classes pass
// alike on a started camera, over the sections of the I/O-block cameras of group C
// (trigger_scenario_test_support.h). What the two cameras answer differently (the I/O
// clock's ticks, the sequencer mode asked for) comes in as `FpgaTimedTrigger1920`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_d::testing {

// What one camera answers in the trigger scenario.
struct FpgaTimedTrigger1920 {
  uint64_t strobe_delay_ticks;  // a 100 us strobe delay at the camera's I/O clock
  uint16_t sequencer_mode;      // the sequencer mode the scenario sets
  uint64_t sequencer_ticks;     // a 20 ms sequencer step: t - 14 us at the I/O clock
};

template <class Driver, class Row>
class FpgaTimed1920SimTest : public uncooled_c::testing::IoTriggerSimTest<Driver, Row> {
 protected:
  using Values = uncooled_a::testing::Values;
  using uncooled_c::testing::IoTriggerSimTest<Driver, Row>::cam;

  // On a camera started at full resolution: the strobe delay and duration; software
  // trigger from video; a count of 3 in single writes; 0xFFFF; 0 with the stream held and
  // flushed; a zero burst count; external from software with the sensor re-synced and the
  // mixed flag; the sequencer; video again with the live values sent as five lists.
  void ExpectTriggerCountsStrobeAndTheSequencer(Driver& d, const FpgaTimedTrigger1920& want) {
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(this->Engine(0xEC1C, 0xEC1D), want.strobe_delay_ticks);
    this->ExpectTheStrobeDurationInTheEngine(d);
    this->ExpectSoftwareTriggerFromVideo(d);
    this->ExpectACountOfThree(d, 0xDA, 0);  // single writes
    this->ExpectFreeRunningAgain(d);
    size_t mark = this->ExpectTheCancel(d);
    EXPECT_EQ(this->ValuesOf(mark, 0xB200), (Values{1, 0}));  // held and flushed
    this->ExpectAZeroBurstCountRefused(d);
    // External from software: the sensor re-synced all the same, the mixed flag written.
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{1});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), Values{1});
    this->ExpectTheSequencerStep(d, want.sequencer_mode, 0xEC41, 0xEC42, 0xEC40,
                                 want.sequencer_ticks);
    mark = this->ExpectVideoAgain(d);
    // The sync, the exposure, the gain, and the live values as sequencer step 0.
    EXPECT_EQ(this->Requests(mark, 0xDA), 5u);
    this->ExpectAFrameAndNoUnknownRequest(d);
  }
};

}  // namespace ostrel::models::uncooled_d::testing
