// The roster's opens against simulated cameras: each model's chip-id register, waits,
// limit and further reads, as its row gives them to the frame's open loop.
#include <gtest/gtest.h>

#include "models/frame/testing/frame_row_opens.h"
#include "models/uncooled_b/frame_rows.h"

namespace ostrel::models::uncooled_b {
namespace {

using camsim::ResponderKind;
using camsim::Space;
using ostrel::testing::OpenCase;

// The id the row polls for sits at 0xFFFF and the version word at 0xFEFF; its 0x0300 is the value
// the 1330 case expects back from the open.
constexpr camsim::Responder k1330Camera[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x294A},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0300}};
// Same id value as k1104Camera but at 0xFF00 instead of 0xFFFF, so a row polling the wrong
// register finds no match here.
constexpr camsim::Responder k1203Camera[] = {
    {Space::kRegister, 0xFF00, ResponderKind::kConstant, 0x1200},
    {Space::kRegister, 0xFE40, ResponderKind::kConstant, 0x0107}};
constexpr camsim::Responder k1104Camera[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x1200}};

using UncooledBFrameRowOpens = ostrel::testing::FrameRowOpenTest;

TEST_F(UncooledBFrameRowOpens, EachModelPollsWaitsAndGivesUpAsItsRowSays) {
  // The two numbers after the match flag bound the open's duration in ms. A poll may overrun the
  // limit by about one interval, so 30 ms polls get 2000 to 2045 and the 130 ms poll gets up to
  // 2150.
  const OpenCase cases[] = {
      {"a wrong id: reads every 30 ms, gives up at 2000 ms", "CModel1104",
       ostrel::testing::kWrongChipId, false, 2000, 2045},
      {"a 3000 ms-limit model gives up at 3000 ms", "CModel1184", ostrel::testing::kWrongChipId,
       false, 3000, 3045},
      {"the long-exposure model also waits 3000 ms", "CModel1213", ostrel::testing::kWrongChipId,
       false, 3000, 3045},
      {"the 130 ms poll still gives up at 2000 ms", "CModel12CD", ostrel::testing::kWrongChipId,
       false, 2000, 2150},
      {"a match after the first 100 ms, then the version word", "CModel1330", k1330Camera, true,
       100, 110, 0x0300},
      {"the version word from 0xFE40", "CModel1203", k1203Camera, true, 100, 110, 0x0107},
      {"the first read at once", "CModel1104", k1104Camera, true, 0, 5},
  };
  // A case names its model only by label, so the full roster goes in each time.
  for (const OpenCase& c : cases) ExpectOpen(FrameRows(), c);
}

}  // namespace
}  // namespace ostrel::models::uncooled_b
