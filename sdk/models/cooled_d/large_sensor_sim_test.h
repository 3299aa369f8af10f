// Fixture of the driver tests of the large-sensor cameras on both FPGA register maps:
// the group-C fixture with the request counts, and the trigger-mode switches every class
// passes the same way on its map's gate, mixed-trigger and frame-length registers.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "models/cooled_c/group_c_sim_test.h"

namespace ostrel::models::cooled_d::testing {

// A map's registers the trigger switches show.
struct TriggerRegisters {
  uint16_t gate;       // the stream gate
  uint16_t mixed;      // software triggers let through in external mode
  uint16_t frame_low;  // the frame length's low word, written with the exposure
};

template <class Driver, class Row>
class LargeSensorSimTest : public cooled_c::testing::GroupCSimTest<Driver, Row> {
 protected:
  using Base = cooled_c::testing::GroupCSimTest<Driver, Row>;
  using Values = cooled_c::testing::Values;

  void ExpectNoUnknownRequest() const {
    EXPECT_EQ(this->cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
  }
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      n += op.request == request;
    }
    return n;
  }

  // In a trigger mode: external mode with the mixed flag arms the engine; video mode
  // runs free with the mixed trigger and the sequencer off and the exposure given back;
  // reload writes 0 in video mode, 0 then 1 in a trigger mode; the continuous run frees
  // the stream without changing the stored mode.
  void ExpectModeSwitchesReloadAndContinuousRun(Driver& d, const TriggerRegisters& r) {
    d.m_trigger_mode = 2;
    d.m_mixed_trigger = 1;
    size_t mark = this->cam->trace().Mark();
    d.SetTriggerMode(1);
    EXPECT_EQ(this->ValuesOf(mark, r.mixed), Values{1});
    EXPECT_EQ(this->Reg(0xEC00), 1u);
    d.m_trigger_mode = 0;
    mark = this->cam->trace().Mark();
    d.SetTriggerMode(2);
    EXPECT_EQ(this->ValuesOf(mark, 0xEC00), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, r.mixed), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xEC50), Values{0});
    EXPECT_EQ(this->ValuesOf(mark, 0xB600), Values{0});
    EXPECT_FALSE(this->ValuesOf(mark, r.frame_low).empty());
    EXPECT_EQ(this->Reg(r.gate), 0xFFFFu);
    mark = this->cam->trace().Mark();
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.ReloadSensor(), S_OK);
    EXPECT_EQ(this->ValuesOf(mark, 0xB400), (Values{0, 0, 1}));
    ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(this->Reg(r.gate), 0xFFFFu);
    EXPECT_EQ(this->Reg(0xEC00), 0u);
    EXPECT_EQ(d.m_trigger_mode, 1);
    ExpectNoUnknownRequest();
  }
};

}  // namespace ostrel::models::cooled_d::testing
