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
#include "models/frame/raw_frame.h"
#include "models/frame/trailer_form.h"
#include "models/frame/usb_constants.h"

namespace ostrel {

// A start, stop or still form number standing for the model's own body, which its driver
// supplies (the form lists number only the shared sequences).
inline constexpr uint8_t kOwnForm = 0xFF;

struct FrameRow {
  std::string_view label;             // the class name the family-driver table gives
  uint8_t subsystem = 0;
  std::array<uint16_t, 4> pids{};     // product ids as the table gives them; 0: none
  SensorBase base = SensorBase::kUnstated;
  IoMixin io = IoMixin::kUnstated;
  double io_clock = 0;                // I/O timer ticks per microsecond; 0: no I/O part, or the model's own
  UsbConstants usb{};
  uint16_t chip_id = 0;
  const OpenForm* open = nullptr;
  std::span<const VersionedTrailer> trailer{};  // by FPGA version; empty: no trailer
  Packed12 packed12 = Packed12::kDown;
  bool own_frame_read = false;        // the model reads frames its own way (told with its driver)
  bool plain_read = false;            // width x height bytes, one per pixel: no region, format or trailer
  uint8_t still_reads = 1;            // reads per still frame; the last answers, one of 0 or less ends it
  uint8_t start_form = 0;             // the subsystem's form numbers; 0: none / the model's own
  uint8_t stop_form = 0;
  uint8_t still_form = 0;
  uint32_t caps = 0;                  // capability constant
  uint32_t ring_bytes = 0;            // frame memory; 0: none
  uint32_t ring_margin = 0;
};

// A row that is its own frame row (drivers whose row is the frame row alone).
inline const FrameRow& FrameRowOf(const FrameRow& row) { return row; }

// The trailer most tables give: `length` bytes whose frame counter and tick count sit
// `counter_from_end` (20, or 4: the last word) and 12 bytes before the end of the read.
constexpr TrailerForm TrailerFromEnd(uint32_t length, double divisor, uint32_t counter_from_end = 20) {
  return {.length = length,
          .from = FieldFrom::kBytesEnd,
          .counter_at = counter_from_end,
          .stamp_at = 12,
          .divisor = divisor};
}

// How a row reads its frames at FPGA version `version`: the trailer form the version
// chooses and the row's byte-count and read-count choices. The wait and the buffer's
// capacity are the caller's to fill in.
inline FrameReadPlan FrameReadPlanOf(const FrameRow& row, uint16_t version, uint8_t overclock = 0) {
  FrameReadPlan plan = TrailerPlan(row.trailer, version, overclock);
  plan.packed12 = row.packed12;
  plan.plain = row.plain_read;
  plan.still_reads = row.still_reads;
  return plan;
}

}  // namespace ostrel
