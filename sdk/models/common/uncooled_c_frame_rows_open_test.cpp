// The anatomy table's open forms against simulated cameras, as each model's row gives
// them to the frame's open loop.
#include <gtest/gtest.h>

#include "models/frame/testing/frame_row_opens.h"
#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::ResponderKind;
using camsim::Space;
using ostrel::testing::OpenCase;

// Shares 0x250A at 0xFFFF with the table below and differs only at 0xFEFF, 0x02FF against 0x0300,
// so the two O7 cases sit on either side of the version step.
constexpr camsim::Responder kOldFpga[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x250A},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x02FF}};
constexpr camsim::Responder kNewFpga[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x250A},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0300}};
// Here the id is at 0xFF00 and the version at 0xFE00, not at the 0xFFFF and 0xFEFF pair of the
// tables above.
constexpr camsim::Responder kIoFamilyCamera[] = {
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x9701},
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0210}};
// No id is set, since O11 goes from the USB open straight to the version word.
constexpr camsim::Responder kVersionOnly[] = {
    {Space::kRegister, 0xFE00, ResponderKind::kConstant, 0x0120}};

using UncooledCFrameRowOpens = ostrel::testing::FrameRowOpenTest;

// The millisecond bounds tell the forms apart: O1 may give up at exactly 2000 ms but O9 not before
// 2001, a matching O7 takes 100 to 110, and O10, which is given no responders, must take 0.
TEST_F(UncooledCFrameRowOpens, EachOpenFormPollsAndReadsAsItsRowSays) {
  const OpenCase cases[] = {
      {"O1: a wrong id gives up after 2000 ms", "CModel150F", ostrel::testing::kWrongChipId, false,
       2000, 2110},
      {.what = "O7 below FPGA 0x0300: old FPGA at 48.001",
       .label = "CModel14D5",
       .answers = kOldFpga,
       .min_ms = 100,
       .max_ms = 110,
       .version = 0x02FF,
       .io_clock = 48.001,
       .old_fpga = true},
      {"O7 from FPGA 0x0300: the model's clock stays", "CModel14D5", kNewFpga, true, 100, 110,
       0x0300},
      {"O9: no mismatch line, gives up once more than 2000 ms passed", "CModel1262",
       ostrel::testing::kWrongChipId, false, 2001, 2110},
      {"O10: the USB open alone", "CModel10C1", {}, true, 0, 0},
      {"O11: the USB open, then the version word", "CModel1596", kVersionOnly, true, 0, 5, 0x0120},
      {"O12: the I/O family's 10 ms poll for 0x9701", "CPid1337", kIoFamilyCamera, true, 10, 15,
       0x0210},
  };
  for (const OpenCase& c : cases) ExpectOpen(FrameRows(), c);
}

}  // namespace
}  // namespace ostrel::models::uncooled_c
