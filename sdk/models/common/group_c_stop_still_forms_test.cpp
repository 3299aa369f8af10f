// Each stop and still-switch form of the cooled scaffold sends the sequence its
// documentation gives: writes, pauses (SetFpgaReg's own 20 ms before and 100 ms after
// its write add to the pauses around it), the model routines it calls by role.
#include "models/common/group_c_stop_still_forms.h"

#include <gtest/gtest.h>

#include "models/frame/step_list_test_support.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::FormCase;
using testing::Join;
using testing::StepListSimTest;

// Stop forms 3, 4, 7, 11 and 16 all share this tail, so a change here moves the expectation of all
// five. It ends in a pause because each of them sends one more write after it: 0xF000 for 3, 4 and
// 7, 0x8E00 for 11 and 16.
constexpr const char* kCoolerOffTail = "+120 ms\nW reg 0xE000 0x0000\n+20 ms\n";

TEST_F(StepListSimTest, CooledStopFormsSendTheirSequences) {
  // Forms 3 and 4 differ only in their first write, 0x1002 = 1 against 0x0A00 = 0; everything from
  // the 40 ms pause on is common.
  const std::string s3_tail = Join({"+40 ms\nW reg 0x4000 0x0000\n", kCoolerOffTail, "W reg 0xF000 0x0000\n"});
  // Common part of forms 7 and 16, which part ways only at the write after the cooler tail.
  const std::string s7 = Join({"W reg 0x0A00 0x0000\nW reg 0x1000 0x0001\n+40 ms\nW reg 0x4700 0x0000\n", kCoolerOffTail});
  const std::string s3 = Join({"W reg 0x1002 0x0001\n", s3_tail});
  const std::string s4 = Join({"W reg 0x0A00 0x0000\n", s3_tail});
  const std::string s7_f000 = Join({s7, "W reg 0xF000 0x0000\n"});
  const std::string s16 = Join({s7, "W reg 0x8E00 0x0000\n"});
  // The composed sequences are named strings because c_str() points into them: a pointer taken
  // from a temporary would dangle once its full expression ended. Numbers 0 and 19 bracket the
  // valid range 1 to 18. Form 11 is left to its own test, since its sequence depends on the
  // camera's version.
  const FormCase cases[] = {
      {0, ""},
      {1, "W reg 0x0100 0x0000\n+100 ms\n"},
      {2, "W reg 0x1002 0x0001\n+10 ms\n"},
      {3, s3.c_str()},
      {4, s4.c_str()},
      {5, "W reg 0x0100 0x0000\n+10 ms\n"},
      {6, "W reg 0x0100 0x0000\nW reg 0x1000 0x0001\n+20 ms\nW reg 0x4200 0x0000\nW reg 0x4A00 0x0000\n"
          "W reg 0x4500 0x0000\n+10 ms\n"},
      {7, s7_f000.c_str()},
      {8, "W reg 0x1000 0x0210\nW reg 0x1001 0x9E01\nW reg 0x0100 0x0000\nW reg 0x1000 0x0001\n"
          "W reg 0x4200 0x0000\nW reg 0x4A00 0x0000\nW reg 0x4500 0x0000\n"},
      {9, "W i2c 0x3000 0x0013\ntrigger 0\n+10 ms\n"},
      {10, "W reg 0x0100 0x0000\nW reg 0x1000 0x0001\n"},
      {12, "+40 ms\nW reg 0x4200 0x0000\n+120 ms\nW reg 0x4A00 0x0000\n+20 ms\nW reg 0x4500 0x0000\n"},
      {13, "W reg 0x1002 0x0001\n+5 ms\n"},
      {14, "W i2c 0x3000 0x0001\n+20 ms\n"},
      {15, "W i2c 0x3000 0x0013\ntrigger 0\n"},
      {16, s16.c_str()},
      {17, "W i2c 0x0100 0x0000\n"},
      {18, "trigger 0\nW reg 0x1000 0x0000\nW reg 0x1100 0x0000\n"},
      {19, ""},
  };
  ExpectForms(cases, StopForm);
}

// StopForm gets no device, so form 11 has to choose between 0x4600 and 0x4700 while its steps run,
// not while the list is built. The two versions sit on either side of the threshold: 0x0400 is the
// first that takes 0x4600, 0x03FF the last that takes 0x4700.
TEST_F(StepListSimTest, CooledStopForm11PicksTheCoolerRegisterByVersion) {
  const std::string head = "W reg 0x0A00 0x0000\nW reg 0x1000 0x0001\n+40 ms\n";
  const std::string tail = Join({kCoolerOffTail, "W reg 0x8E00 0x0000\n"});
  device->version = 0x0400;
  EXPECT_EQ(Ran(StopForm(11)), Join({head, "W reg 0x4600 0x0000\n", tail}));
  device->version = 0x03FF;
  EXPECT_EQ(Ran(StopForm(11)), Join({head, "W reg 0x4700 0x0000\n", tail}));
}

// The sequences expected above have no line for this byte, so a form that stopped clearing it
// would still pass there; these four are checked for it separately.
TEST_F(StepListSimTest, CooledStopFormsClearTheFpgaModeByte) {
  for (const uint8_t form : {3, 6, 8, 12}) {
    // Set again on each pass, because the device is shared by the loop and the form before has
    // left the byte at 0.
    device->m_cooler_mode = 1;
    (void)Run(StopForm(form));
    // The cast makes a failure print the form as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(device->m_cooler_mode, 0) << int(form);
  }
}

TEST_F(StepListSimTest, CooledStillFormsSendTheirSequences) {
  // Several forms are small variations of form 9, which helps when one of them changes: 4 adds a
  // 10 ms pause after the first register write, 8 adds the bandwidth routine before 0x0100 goes
  // back to 0xFFFF, 14 adds a flush after 0x0100 is cleared, and 15 is 14 on 0x0A00 instead of
  // 0x0100.
  const FormCase cases[] = {
      {0, ""},
      {1, "body set resolution\nW reg 0x1000 0x0012\nW reg 0x0100 0x0000\nbody resolution routine\n+50 ms\n"
          "W reg 0x1000 0x0010\nW reg 0x0100 0xFFFF\n"},
      {2, "body set resolution\nW reg 0x0100 0x0000\n+1 ms\nbody resolution routine\nW i2c 0x0100 0x0000\n"
          "body window of index\nddr flush\nW reg 0x0100 0xFFFF\n+1 ms\n"},
      // 0x0400 takes the index the switch stored (1).
      {3, "body set resolution\nW reg 0x1002 0x0001\n+10 ms\nbody resolution routine\nbody bandwidth keep\n"
          "body expo both\nW reg 0x0400 0x0001\nW reg 0x1002 0x0000\n+10 ms\nddr flush\n"},
      {4, "body set resolution\nW reg 0x0100 0x0000\n+10 ms\nW reg 0x1000 0x0001\nbody resolution routine\n"
          "body expo gain\nW reg 0x1000 0x0000\n+50 ms\nW reg 0x0100 0xFFFF\n"},
      {5, "body set resolution\nW reg 0x0100 0x0000\nddr flush\nbody start-up\n"},
      {6, "body set resolution\nW reg 0x0100 0x0000\nW reg 0x1000 0x0003\nbody resolution routine\nbody expo gain\n"
          "W reg 0x1000 0x0002\n+10 ms\nW reg 0x1000 0x0000\n+30 ms\nW reg 0x1000 0x0111\nW reg 0x0100 0xFFFF\n"},
      {7, "body still routine\n"},
      {8, "body set resolution\nW reg 0x0100 0x0000\nW reg 0x1000 0x0001\nbody resolution routine\nbody expo gain\n"
          "W reg 0x1000 0x0000\n+50 ms\nbody bandwidth still\nW reg 0x0100 0xFFFF\n"},
      {9, "body set resolution\nW reg 0x0100 0x0000\nW reg 0x1000 0x0001\nbody resolution routine\nbody expo gain\n"
          "W reg 0x1000 0x0000\n+50 ms\nW reg 0x0100 0xFFFF\n"},
      {10, "body set resolution\nW reg 0x7400 0x0001\nW reg 0x7200 0x0001\nbody expo both\nbody resolution routine\n"
           "W reg 0x7400 0xFFFF\nW reg 0x7200 0x0001\nbody expo both\n"},
      {11, "body set resolution\nW reg 0x0A00 0x0000\nW i2c 0x3000 0x0001\n+20 ms\nbody resolution routine\n"
           "body expo gain\n+25 ms\nW i2c 0x3000 0x0000\n+20 ms\nW reg 0x0A00 0xFFFF\n"},
      {12, "body set resolution\nW reg 0x0100 0x0000\nW i2c 0x3000 0x0001\nbody resolution routine\n"
           "body bandwidth keep\nbody expo both\nW i2c 0x3000 0x0000\n+50 ms\nW reg 0x0100 0xFFFF\n"},
      {13, "body exposure keeping\n"},
      {14, "body set resolution\nW reg 0x0100 0x0000\nddr flush\nW reg 0x1000 0x0001\nbody resolution routine\n"
           "body expo gain\nW reg 0x1000 0x0000\n+50 ms\nW reg 0x0100 0xFFFF\n"},
      {15, "body set resolution\nW reg 0x0A00 0x0000\nddr flush\nW reg 0x1000 0x0001\nbody resolution routine\n"
           "body expo gain\nW reg 0x1000 0x0000\n+50 ms\nW reg 0x0A00 0xFFFF\n"},
      {16, ""},
  };
  ExpectForms(cases, StillForm);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
