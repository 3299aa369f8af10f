#include "usb/usb_types.h"

#include <gtest/gtest.h>

namespace usb {
namespace {

TEST(UsbPaths, BuildsDocumentedForms) {
  EXPECT_EQ(MakeDevicePath(0x0547, 0x11A2, "sim3"), "\\\\?\\usb#vid_0547&pid_11a2#sim3");
  EXPECT_EQ(MakeInterfacePath("\\\\?\\usb#vid_0547&pid_11a2#sim3"),
            "\\\\?\\usb#vid_0547&pid_11a2#sim3#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(MakeKernelName(2, 0x11a2), "2-11a2");
}

TEST(UsbPaths, ParsesDevicePathInEitherCase) {
  struct Case {
    const char* path;
    bool ok;
    uint16_t vid, pid;
  };
  const Case cases[] = {
      {"\\\\?\\usb#vid_0547&pid_11a2#5&abc", true, 0x0547, 0x11A2},
      {"\\\\?\\USB#VID_0547&PID_11A2#5&abc", true, 0x0547, 0x11A2},
      {"\\\\?\\usb#vid_0547&pid_0000#x", false, 0, 0},  // product id 0 is refused
      {"\\\\?\\usb#vid_0000&pid_1234#x", false, 0, 0},
      {"\\\\?\\usb#vid_05g7&pid_1234#x", false, 0, 0},
      {"\\\\?\\usb#vid_0547", false, 0, 0},
      {"1-11a2", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t vid = 0, pid = 0;
    EXPECT_EQ(ParseDevicePath(c.path, vid, pid), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(vid, c.vid);
      EXPECT_EQ(pid, c.pid);
    }
  }
}

TEST(UsbPaths, ParsesKernelNames) {
  uint32_t index = 0;
  uint16_t pid = 0;
  EXPECT_TRUE(ParseKernelName("12-11a2", index, pid));
  EXPECT_EQ(index, 12u);
  EXPECT_EQ(pid, 0x11A2);
  EXPECT_FALSE(ParseKernelName("-11a2", index, pid));
  EXPECT_FALSE(ParseKernelName("3-", index, pid));
  EXPECT_FALSE(ParseKernelName("abc", index, pid));
  EXPECT_FALSE(ParseKernelName("", index, pid));
}

}  // namespace
}  // namespace usb
