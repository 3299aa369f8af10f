#include "device/camera_id.h"

#include <gtest/gtest.h>

namespace {

TEST(StripCamId, DropsOneMarkerAndTheParameterTail) {
  struct Case {
    const char* identifier;
    const char* bare;
  };
  const Case cases[] = {
      {"0-1234", "0-1234"},
      {"$0-1234", "0-1234"},
      {"@0-1234;wb=rgb", "0-1234"},
      {"!%0-1234", "%0-1234"},  // one marker only
      {"*", ""},
      {";x", ""},
      {"~cam1;a=b", "~cam1"},
      {R"(&\\?\usb#vid_0547&pid_1234#5&1#{x})", R"(\\?\usb#vid_0547&pid_1234#5&1#{x})"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ostrel::StripCamId(c.identifier), c.bare) << c.identifier;
}

TEST(ParseUsbIdentifier, PathAndNameForms) {
  using Form = ostrel::UsbIdentifier::Form;
  struct Case {
    const char* identifier;
    bool parses;
    Form form;
    uint16_t vendor, product;
    uint32_t instance;
  };
  const Case cases[] = {
      {R"(\\?\usb#vid_0547&pid_1234#6&2b1#{a5dcbf10})", true, Form::Path, 0x0547, 0x1234, 0},
      {R"(\\?\USB#VID_ABCD&PID_00EF#x)", true, Form::Path, 0xABCD, 0x00EF, 0},
      {R"(\\?\usb#vid_0000&pid_1234)", false, Form::Path, 0, 0, 0},  // ids must be non-zero
      {R"(\\?\usb#VID_0547&PID_1234)", false, Form::Path, 0, 0, 0},  // cases are not mixed
      {R"(\\?\usb#vid_zz47&pid_1234)", false, Form::Path, 0, 0, 0},
      {"3-11fa", true, Form::Name, 0x0547, 0x11FA, 3},
      {"12-0001xyz", true, Form::Name, 0x0547, 0x0001, 12},
      {"3-", false, Form::Name, 0, 0, 0},
      {"-1234", false, Form::Name, 0, 0, 0},
      {"camera", false, Form::Name, 0, 0, 0},
      {"", false, Form::Name, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto id = ostrel::ParseUsbIdentifier(c.identifier);
    ASSERT_EQ(id.has_value(), c.parses) << c.identifier;
    if (!id) continue;
    EXPECT_EQ(id->form, c.form) << c.identifier;
    EXPECT_EQ(id->vendor_id, c.vendor) << c.identifier;
    EXPECT_EQ(id->product_id, c.product) << c.identifier;
    EXPECT_EQ(id->instance, c.instance) << c.identifier;
  }
}

}  // namespace
