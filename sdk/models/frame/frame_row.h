// The frame values of one model driver class as data: what its composition, open,
// frame read, start, stop and still forms are, so that a model's own row (written with
// its driver) embeds this and no driver repeats the frame's choices in code.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/family_drivers.h"
#include "models/frame/open_form.h"
#include "models/frame/trailer_form.h"

namespace ostrel {

// The arguments of the USB base's constructor, which follow from the sensor base.
struct UsbConstants {
  uint8_t endpoint = 1;         // bulk IN endpoint of the frames
  uint8_t transfer_blocks = 4;  // transfer buffers in flight
  bool framing = false;         // the C2630 framing / new-device byte
  bool legacy_init = true;      // legacy-initialisation allowance
};

struct FrameRow {
  std::string_view label;             // the class name the family-driver table gives
  uint8_t subsystem = 0;
  std::array<uint16_t, 4> pids{};     // product ids as the table gives them; 0: none
  SensorBase base = SensorBase::kUnstated;
  IoMixin io = IoMixin::kUnstated;
  double io_clock = 0;                // I/O timer ticks per microsecond; 0: no I/O part
  UsbConstants usb{};
  uint16_t chip_id = 0;
  const OpenForm* open = nullptr;
  std::span<const VersionedTrailer> trailer{};  // by FPGA version; empty: no trailer
  Packed12 packed12 = Packed12::kDown;
  uint8_t start_form = 0;             // the subsystem's form numbers; 0: none / the model's own
  uint8_t stop_form = 0;
  uint8_t still_form = 0;
  uint32_t caps = 0;                  // capability constant
  uint32_t ring_bytes = 0;            // frame memory; 0: none
  uint32_t ring_margin = 0;
};

}  // namespace ostrel
