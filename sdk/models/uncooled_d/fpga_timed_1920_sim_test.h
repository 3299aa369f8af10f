// Fixture of the driver tests of the FPGA-timed 1920 x 1200 cameras (fpga_timed_1920.h:
// CPid12A3, CPid12A7) on a parameterised record: the engine's 32-bit tick pairs and the
// legacy steps read back, and the trigger scenario both classes pass alike on a started
// camera. What the two cameras answer differently (the I/O clock's ticks, the sequencer
// mode asked for) comes in as `FpgaTimedTrigger1920`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/uncooled_a_sim_test.h"

namespace ostrel::models::uncooled_d::testing {

// What one camera answers in the trigger scenario.
struct FpgaTimedTrigger1920 {
  uint64_t strobe_delay_ticks;  // a 100 us strobe delay at the camera's I/O clock
  uint16_t sequencer_mode;      // the sequencer mode the scenario sets
  uint64_t sequencer_ticks;     // a 20 ms sequencer step: t - 14 us at the I/O clock
};

template <class Driver, class Row>
class FpgaTimed1920SimTest : public uncooled_a::testing::UncooledSimTest<Driver, Row> {
 protected:
  using Base = uncooled_a::testing::UncooledSimTest<Driver, Row>;
  using Values = uncooled_a::testing::Values;
  using Base::cam;

  uint64_t Engine(uint16_t high, uint16_t low) const {
    return uint64_t(this->Reg(high)) << 16 | this->Reg(low);
  }
  // Vendor requests `request` with wire value `value` since `mark` (the legacy hold is
  // request 0x01 with 0, its release 0x01 with 3).
  size_t RequestsWith(size_t mark, uint8_t request, uint16_t value) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      n += op.request == request && op.wire_value == value;
    }
    return n;
  }

  // On a camera started at full resolution: the strobe delay and duration in the engine's
  // registers; software trigger from video with the sensor re-synced inside the legacy
  // hold; a count of 3 in single writes with three frames; 0xFFFF back to free running
  // (no count, the sensor out of trigger operation); 0 left and entered again with the
  // stream held and flushed; a burst count of 0 refused with nothing written; external
  // from software with the sensor re-synced and the mixed flag; the sequencer's mode,
  // step exposure (below the 14 us offset no ticks) and gain code plus one; and video
  // again with trigger operation, mixed flag and sequencer off and the live values sent
  // as five lists.
  void ExpectTriggerCountsStrobeAndTheSequencer(Driver& d, const FpgaTimedTrigger1920& want) {
    ASSERT_EQ(d.SetBandwidth(100, false), S_OK);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetStrobeDelayTime(100), S_OK);
    EXPECT_EQ(Engine(0xEC1C, 0xEC1D), want.strobe_delay_ticks);
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetStrobeDuration(1000), S_OK);
    EXPECT_FALSE(this->Writes(mark).empty());
    for (const auto& [reg, value] : this->Writes(mark)) EXPECT_EQ(reg & 0xFF00, 0xEC00u);
    d.m_trigger_mode = 1;
    mark = cam->trace().Mark();
    d.SetTriggerMode(0);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{1});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC01), Values{5});
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{1});
    EXPECT_EQ(RequestsWith(mark, 0x01, 0), 1u);
    EXPECT_EQ(RequestsWith(mark, 0x01, 3), 1u);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC03), Values{3});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
    EXPECT_EQ(this->Requests(mark, 0xDA), 0u);  // single writes
    EXPECT_EQ(this->ReadFrames(d, 3, 1920, 1200, 1, this->buffer_, 68).size(), 3u);
    // 0xFFFF: free-running again, no continuous register.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_TRUE(this->ValuesOf(mark, 0xEC03).empty());
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{0});
    // 0: left and entered again with the stream held.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), (Values{0, 1}));
    EXPECT_EQ(this->ValuesOf(mark, 0xB200), (Values{1, 0}));
    EXPECT_EQ(RequestsWith(mark, 0x01, 0), 1u);
    EXPECT_EQ(RequestsWith(mark, 0x01, 3), 1u);
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
    EXPECT_TRUE(this->Writes(mark).empty());
    // External from software: the sensor re-synced all the same, the mixed flag written.
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    mark = cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{1});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), Values{1});
    // The sequencer: ticks from t - 14 us, the gain code plus one.
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSequencerMode(want.sequencer_mode), S_OK);
    ASSERT_EQ(d.SetSequencerExpoTime(1, 20000), S_OK);
    ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{want.sequencer_mode});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC52), (Values{1, 1}));
    EXPECT_EQ(Engine(0xEC41, 0xEC42), want.sequencer_ticks);
    EXPECT_EQ(this->Reg(0xEC40), 61u);
    ASSERT_EQ(d.SetSequencerExpoTime(1, 3), S_OK);
    EXPECT_EQ(Engine(0xEC41, 0xEC42), 0u);
    // Video: trigger operation, mixed flag and sequencer off, exposure and gain again.
    d.m_trigger_mode = 0;
    mark = cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC29), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{0});
    EXPECT_EQ(this->SensorValues(mark, 0x0213), Values{0});
    // The sync, the exposure, the gain, and the live values as sequencer step 0.
    EXPECT_EQ(this->Requests(mark, 0xDA), 5u);
    EXPECT_EQ(this->ReadFrames(d, 1, 1920, 1200, 1, this->buffer_, 68).size(), 1u);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
};

}  // namespace ostrel::models::uncooled_d::testing
