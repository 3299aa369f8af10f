// A model's frame row opening a simulated camera through the frame's one open loop, on
// the virtual clock: what the open answers, how long it took and what it kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "base/usb/usb_test_support.h"
#include "camsim/profile.h"
#include "models/frame/frame_row.h"
#include "models/frame/testing/frame_row_reads.h"
#include "win/clock.h"

namespace ostrel::testing {

// What the USB open itself may add to a form's waits (its start-up request).
inline constexpr uint64_t kUsbOpenMs = 15;

struct RowOpen {
  HRESULT hr = S_OK;
  uint64_t elapsed_ms = 0;
  OpenOutcome out{};
};

// A camera whose chip-id registers and FPGA identity answer an id no model has.
inline constexpr camsim::Responder kWrongChipId[] = {
    {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1234},
    {camsim::Space::kRegister, 0xFFFF, camsim::ResponderKind::kConstant, 0x1234},
    {camsim::Space::kFpga, 0xFF00, camsim::ResponderKind::kConstant, 0x1234},
    {camsim::Space::kFpga, 0xFFFF, camsim::ResponderKind::kConstant, 0x1234}};

struct OpenCase {
  const char* what;
  const char* label;
  std::span<const camsim::Responder> answers;
  bool opens = true;
  uint64_t min_ms = 0;
  uint64_t max_ms = 0;  // the USB open's own kUsbOpenMs come on top
  // What the open keeps; a clock of 0 is the model's own, left as it was.
  uint16_t version = 0;
  double io_clock = 0;
  double trailer_clock = 0;
  bool old_fpga = false;
};

class FrameRowOpenTest : public CUsbSimTest {
 protected:
  // The camera answers only `answers` (its open-time check at once); a row without an
  // open form of its own is not opened here.
  RowOpen OpenRow(const FrameRow& row, std::span<const camsim::Responder> answers) {
    EXPECT_NE(row.open, nullptr) << row.label << " opens by its own routine";
    if (row.open == nullptr) return {.hr = E_FAIL};
    camsim::Profile profile = *camsim::FindProfile("SIM-M15D3");
    profile.responders = answers;
    profile.ready_delay_ms = 0;
    camsim::SimCamera& cam = sim.Plug(profile);
    auto usb = Make(sim.Path(cam), row.usb.framing ? 1 : 0);
    RowOpen open;
    const uint64_t start = win::SteadyMs();
    open.hr = RunOpen(*usb, *row.open, row.chip_id, open.out);
    open.elapsed_ms = win::SteadyMs() - start;
    sim.Unplug(cam);
    return open;
  }

  void ExpectOpen(std::span<const FrameRow> rows, const OpenCase& c) {
    SCOPED_TRACE(std::string(c.label) + ": " + c.what);
    const RowOpen open = OpenRow(RowLabelled(rows, c.label), c.answers);
    EXPECT_EQ(SUCCEEDED(open.hr), c.opens) << std::hex << open.hr;
    if (!c.opens) {
      EXPECT_EQ(open.hr, E_GEN_FAILURE);
    }
    EXPECT_GE(open.elapsed_ms, c.min_ms);
    EXPECT_LE(open.elapsed_ms, c.max_ms + kUsbOpenMs);
    EXPECT_EQ(open.out.version, c.version);
    EXPECT_EQ(open.out.io_clock, c.io_clock);
    EXPECT_EQ(open.out.trailer_clock, c.trailer_clock);
    EXPECT_EQ(open.out.old_fpga, c.old_fpga);
  }
};

}  // namespace ostrel::testing
