#include "usb/libusb_backend.h"

#include <libusb.h>

#include <gtest/gtest.h>

namespace usb {
namespace {

TEST(LibusbBackend, MapsErrorsSoRecoveryCanTellThemApart) {
  struct Case {
    int libusb;
    uint32_t win32;
  };
  const Case errors[] = {{LIBUSB_SUCCESS, 0},
                         {LIBUSB_ERROR_TIMEOUT, ERROR_SEM_TIMEOUT},
                         {LIBUSB_ERROR_NO_DEVICE, ERROR_GEN_FAILURE},
                         {LIBUSB_ERROR_PIPE, kErrorStall},
                         {LIBUSB_ERROR_INTERRUPTED, ERROR_OPERATION_ABORTED},
                         {LIBUSB_ERROR_BUSY, ERROR_ACCESS_DENIED},
                         {LIBUSB_ERROR_NOT_FOUND, ERROR_FILE_NOT_FOUND},
                         {LIBUSB_ERROR_IO, kErrorIoDevice}};
  for (const Case& c : errors) EXPECT_EQ(Win32ErrorFromLibusb(c.libusb), c.win32) << c.libusb;
  const Case statuses[] = {{LIBUSB_TRANSFER_COMPLETED, 0},
                           {LIBUSB_TRANSFER_TIMED_OUT, ERROR_SEM_TIMEOUT},
                           {LIBUSB_TRANSFER_NO_DEVICE, ERROR_GEN_FAILURE},
                           {LIBUSB_TRANSFER_STALL, kErrorStall},
                           {LIBUSB_TRANSFER_CANCELLED, ERROR_OPERATION_ABORTED},
                           {LIBUSB_TRANSFER_ERROR, kErrorIoDevice}};
  for (const Case& c : statuses) EXPECT_EQ(Win32ErrorFromTransferStatus(c.libusb), c.win32) << c.libusb;
  EXPECT_NE(kErrorStall, ERROR_GEN_FAILURE);
}

TEST(LibusbBackend, EnumerationWithoutCamerasFindsNothingAndOpenFails) {
  auto backend = MakeLibusbBackend();
  // A vendor id no device carries: works with or without a USB subsystem.
  EXPECT_TRUE(backend->Enumerate(0xFFFE).empty());
  std::unique_ptr<Device> device;
  EXPECT_EQ(backend->Open("\\\\?\\usb#vid_fffe&pid_0001#1-1", device), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace usb
