// Each stop and still-switch form of this group sends the sequence its documentation
// gives, with the model routines it calls by role.
#include "models/common/cm28_stop_still_forms.h"

#include <gtest/gtest.h>

#include "models/frame/step_list_test_support.h"

namespace ostrel::models::group2 {
namespace {

using testing::FormCase;
using testing::StepListSimTest;

TEST_F(StepListSimTest, Group2StopFormsSendTheirSequences) {
  const FormCase cases[] = {
      {0, ""},
      {1, "W i2c 0x3000 0x0013\ntrigger 0\n"},
      {2, "W reg 0x1002 0x0001\n+10 ms\n"},
      {3, "W reg 0x0A00 0x0000\nW reg 0x1000 0x0001\n"},
      {4, ""},
  };
  ExpectForms(cases, StopForm);
}

TEST_F(StepListSimTest, Group2StillFormsSendTheirSequences) {
  const FormCase cases[] = {
      {0, ""},
      {1, "body set resolution\nW reg 0x0100 0x0000\nddr flush\nbody start-up\n"},
      {2, "body set resolution\nW reg 0x7500 0x0001\nW reg 0x7300 0x0001\nbody expo both\nbody resolution routine\n"
          "W reg 0x7500 0xFFFF\nW reg 0x7300 0x0001\nbody expo both\n"},
      {3, ""},
  };
  ExpectForms(cases, StillForm);
}

}  // namespace
}  // namespace ostrel::models::group2
