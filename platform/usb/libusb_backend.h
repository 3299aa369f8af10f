// The libusb-1.0 back end for real devices.
//
// Device paths are built from the bus position: "\\?\usb#vid_xxxx&pid_xxxx#<bus>-<ports>"
// (ports joined by '.'); kernel-driver names number the devices of the vendor in
// enumeration order. Interface 0 is claimed at open, which makes the open exclusive
// against other processes; this back end also refuses a second open within the
// process. Blocking libusb calls run inside win::ForeignWaitScope.
#pragma once

#include <memory>

#include "usb/usb_device.h"

namespace usb {

// Maps a libusb error code (LIBUSB_ERROR_*, 0 = success) to the Win32 error the host
// code expects.
uint32_t Win32ErrorFromLibusb(int libusb_error);
// Maps a completed transfer's status (LIBUSB_TRANSFER_*).
uint32_t Win32ErrorFromTransferStatus(int transfer_status);

// A back end over the default libusb context. When libusb cannot be initialised (no
// USB subsystem, e.g. in a container) enumeration finds nothing and Open answers
// ERROR_FILE_NOT_FOUND.
std::unique_ptr<Backend> MakeLibusbBackend();

}  // namespace usb
