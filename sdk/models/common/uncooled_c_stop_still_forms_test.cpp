// Each stop form of this group sends the sequence its documentation gives.
#include "models/common/uncooled_c_stop_still_forms.h"

#include <gtest/gtest.h>

#include "models/frame/step_list_test_support.h"

namespace ostrel::models::uncooled_c {
namespace {

using testing::FormCase;
using testing::StepListSimTest;

TEST_F(StepListSimTest, UncooledStopFormsSendTheirSequences) {
  const FormCase cases[] = {
      {0, ""},
      {1, "W reg 0x1002 0x0001\n+10 ms\n"},
      {2, "W reg 0x1002 0x0001\n"},
      {3, "W reg 0x1002 0x0901\n+10 ms\n"},
      {4, "W reg 0x0100 0x0000\n+10 ms\n"},
      {5, "W reg 0x0100 0x0000\n"},
      {6, "W reg 0x0A00 0x0000\nW reg 0x0A00 0x0000\nW i2c 0x3003 0x0001\n+20 ms\n"},
      // Sensor 0x3003 = 1 through the bridge: register 0x1002, address low byte above the data.
      {7, "W reg 0x0A00 0x0000\nW reg 0x0A00 0x0000\nW reg 0x1002 0x0301\n+20 ms\n"},
      {8, "W i2c 0x3003 0x0001\n+10 ms\n"},
      {9, "body trigger count\nW reg 0x1002 0x0301\n+10 ms\n"},
      // Sensor 0 = 3 through the 8-bit window: index 0x1000 | high address byte, low byte above the data.
      {10, "body trigger count\nW reg 0x1000 0x0003\n"},
      {11, "W i2c 0x3000 0x0001\n+20 ms\n"},
      {12, ""},
  };
  ExpectForms(cases, StopForm);
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
