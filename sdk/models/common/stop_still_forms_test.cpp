// Each stop and still-capture form of the CMOS frame sends the sequence its
// documentation gives, and the forms that hold the stream with bLegacyInit(4) let it go
// with bLegacyInit(3) whatever the steps between answered. The test device writes
// WriteCmosRegister with the default request 0x0B, so those writes show as registers.
#include "models/common/stop_still_forms.h"

#include <gtest/gtest.h>

#include "models/frame/step_list_test_support.h"

namespace ostrel::models::cmos_a {
namespace {

using testing::FormCase;
using testing::StepListSimTest;

constexpr const char* kFrameCountOffTwice = "W fpga 0x0A00 0x0000\nW fpga 0x0A00 0x0000\n";

TEST_F(StepListSimTest, CmosStopFormsSendTheirSequences) {
  const std::string twice = kFrameCountOffTwice;
  const std::string s9 = twice + "W reg 0x3003 0x0001\n+10 ms\n";
  const std::string s10 = twice + "W reg 0x3000 0x0001\n";
  const std::string s12 = twice + "W reg 0x3009 0x0001\n+20 ms\n";
  const std::string s14 = twice + "W fpga 0x1002 0x0301\n+10 ms\n";
  const FormCase cases[] = {
      {0, ""},
      {1, "W reg 0x1002 0x0001\n+10 ms\n"},
      {2, "W reg 0x1002 0x0001\n"},
      {3, "W reg 0x0A00 0x0000\n"},
      {4, "W reg 0x0A00 0x0000\n+10 ms\n"},
      {5, "W i2c 0x3009 0x0001\n+10 ms\n"},
      {6, "W reg 0x0A00 0x0000\nW reg 0x1000 0x0001\n"},
      {7, "W reg 0x0100 0x0000\nW reg 0x1000 0x0001\n"},
      {8, "W reg 0x8A00 0x0001\n+100 ms\nW reg 0x8A00 0x0000\n+1000 ms\n"},
      {9, s9.c_str()},
      {10, s10.c_str()},
      {11, "W fpga 0x0A00 0x0000\nW reg 0x3009 0x0001\n+20 ms\n"},
      {12, s12.c_str()},
      {13, kFrameCountOffTwice},
      {14, s14.c_str()},
      {15, "trigger 0\nW fpga 0x1002 0x0301\n+10 ms\n"},
      {16, ""},
  };
  ExpectForms(cases, StopForm);
}

TEST_F(StepListSimTest, CmosStillFormsSendTheirSequences) {
  const std::string twice = kFrameCountOffTwice;
  const std::string t5 = "body set resolution\n" + twice +
                         "ddr flush\n+10 ms\nbody table step\nbody table step 2\nW fpga 0x0A00 0x0000\n"
                         "W fpga 0x0A00 0xFFFF\n+200 ms\n";
  const std::string t6 = "body set resolution\n" + twice +
                         "ddr flush\n+10 ms\nbody table step\nW fpga 0x0A00 0x0000\nW fpga 0x0A00 0xFFFF\n+200 ms\n";
  const std::string t8 = "body set resolution\n" + twice +
                         "body set-up step\n+25 ms\nW fpga 0x0A00 0x0000\nW fpga 0x0A00 0xFFFF\n";
  const FormCase cases[] = {
      {0, ""},
      {1, "body set resolution\nrequest 0x01 value 4\nbody start-up\nbody expo gain\nrequest 0x01 value 3\n"},
      {2, "body set resolution\nrequest 0x01 value 4\nbody start-up\nbody expo gain\nW reg 0x000B 0x0001\n"
          "request 0x01 value 3\n"},
      // The conversion gain is off here: 0x3030 = 0.
      {3, "body set resolution\nrequest 0x01 value 4\nbody start-up\nW reg 0x3030 0x0000\nbody expo gain\n"
          "request 0x01 value 3\n"},
      {4, "body still routine\n"},
      {5, t5.c_str()},
      {6, t6.c_str()},
      {7, "body set resolution\nW fpga 0x0A00 0x0000\nbody start-up\nbody expo gain\n+100 ms\n"},
      {8, t8.c_str()},
      {9, "body set resolution\nbody start-up\nbody expo gain\n"},
      {10, "body set resolution\nW reg 0x0A00 0x0000\nW reg 0x1000 0x0003\nbody set-up step\nbody expo gain\n"
           "W reg 0x1000 0x0002\n+10 ms\nW reg 0x1000 0x0000\n+30 ms\nW reg 0x1000 0x0111\nW reg 0x0A00 0xFFFF\n"},
      {11, "body isp off while still\nddr flush\n"},
      {12, "body set resolution\nW reg 0x0A00 0x0000\nddr flush\nbody set-up step\nbody frame timing 1\n"
           "W reg 0x0A00 0xFFFF\n"},
      {13, "body set resolution\nW reg 0x0A00 0x0000\nddr flush\nbody set-up step\nbody own frame timing\n"
           "W reg 0x0A00 0xFFFF\n"},
      {14, "body set resolution\nW reg 0x0100 0x0000\nW reg 0x1000 0x0001\nddr flush\nbody set-up step\n"
           "W reg 0x1000 0x0000\nbody frame timing 2\nW reg 0x0100 0xFFFF\n"},
      {15, "body set resolution\nrequest 0x01 value 4\nbody start-up\nbody expo gain\nrequest 0x01 value 3\n"},
      {16, "body set resolution\nrequest 0x01 value 4\nbody start-up\nrequest 0x01 value 3\n"},
      {17, ""},
  };
  ExpectForms(cases, StillForm);
}

TEST_F(StepListSimTest, CmosStillForm3WritesTheConversionGainSwitch) {
  device->conversion_gain = 2;
  EXPECT_EQ(Ran(StillForm(3)), "body set resolution\nrequest 0x01 value 4\nbody start-up\nW reg 0x3030 0x0001\n"
                               "body expo gain\nrequest 0x01 value 3\n");
}

TEST_F(StepListSimTest, CmosStillFormsLetTheStreamGoWhenTheSensorStartFails) {
  device->body_result = E_FAIL;
  for (const uint8_t form : {1, 2, 3, 15, 16}) {
    log.Start();
    (void)Run(StillForm(form));
    const std::string ran = log.Render();
    ASSERT_GE(ran.size(), 21u);
    EXPECT_EQ(ran.substr(ran.size() - 21), "request 0x01 value 3\n") << int(form);
  }
}

// Form 15 answers the restart's failure (form 1 only its closing step) and pushes no gain
// after a failed start-up.
TEST_F(StepListSimTest, CmosStillForm15AnswersTheFirstFailure) {
  EXPECT_EQ(Run(StillForm(15)), S_OK);
  device->body_result = E_FAIL;
  EXPECT_EQ(Run(StillForm(1)), S_OK);
  log.Start();
  EXPECT_EQ(Run(StillForm(15)), E_FAIL);
  EXPECT_EQ(log.Render(), "body set resolution\nrequest 0x01 value 4\nbody start-up\nrequest 0x01 value 3\n");
}

// Beside form 15, forms 1-3 answer only the let-go: a failed body does not show.
TEST_F(StepListSimTest, CmosStillForm1AnswersOnlyTheLetGo) {
  device->body_result = E_FAIL;
  EXPECT_EQ(Run(StillForm(1)), S_OK);
}

// The group-F stops of one register write (0x1002 = 1; 0x0A00 = 0) answer that write:
// S_OK when it went out, its failure when the camera refused it.
TEST_F(StepListSimTest, CmosOneWriteStopFormsAnswerTheirWrite) {
  for (const uint8_t form : {2, 3}) {
    SCOPED_TRACE(int(form));
    EXPECT_EQ(Run(StopForm(form)), S_OK);
    cam->SetFaults({.stall_next = 1});
    EXPECT_LT(Run(StopForm(form)), 0);
    cam->SetFaults({});
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_a
