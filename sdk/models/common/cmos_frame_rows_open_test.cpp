// The frame table's open forms against simulated cameras, as each model's row gives
// them to the frame's open loop.
#include <gtest/gtest.h>

#include "models/common/cmos_frame_rows.h"
#include "models/frame/testing/frame_row_opens.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::ResponderKind;
using camsim::Space;
using ostrel::testing::OpenCase;

constexpr camsim::Responder kSensorNeverReady[] = {
    {Space::kSensor, 0x3011, ResponderKind::kConstant, 0x0F00}};
constexpr camsim::Responder kSensorReady[] = {
    {Space::kSensor, 0x3011, ResponderKind::kConstant, 0x1000}};
constexpr camsim::Responder k12A5Camera[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x249B},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x0500}};
constexpr camsim::Responder k12A5OldCamera[] = {
    {Space::kRegister, 0xFFFF, ResponderKind::kConstant, 0x249B},
    {Space::kRegister, 0xFEFF, ResponderKind::kConstant, 0x04FF}};
constexpr camsim::Responder k1208Camera[] = {
    {Space::kFpga, 0xFFFF, ResponderKind::kConstant, 0x335A}};

using CmosAFrameRowOpens = ostrel::testing::FrameRowOpenTest;

TEST_F(CmosAFrameRowOpens, EachOpenFormPollsAndReadsAsItsRowSays) {
  const OpenCase cases[] = {
      {"form 1: the USB open alone", "CModel1239", {}, true, 0, 0},
      {"form 4: 30 rounds of 50 ms, then gives up", "CModel132A", ostrel::testing::kWrongChipId,
       false, 1500, 1510},
      {"form 5: FPGA identity every 100 ms for 2000 ms", "CModel1208",
       ostrel::testing::kWrongChipId, false, 2000, 2110},
      {"form 5: the right identity at the first read", "CModel1208", k1208Camera, true, 100, 110},
      {"form 6: a sensor never ready fails after 30 rounds", "CModel128C", kSensorNeverReady, false,
       1500, 1510},
      {"form 6: a ready sensor opens at once", "CModel128C", kSensorReady, true, 50, 55},
      {"register identity with a 3000 ms limit", "CPid122B", ostrel::testing::kWrongChipId, false,
       3000, 3110},
      {"register identity with a 2000 ms limit", "CPid1227", ostrel::testing::kWrongChipId, false,
       2000, 2110},
      {"FPGA 0x0500: tick factor 50.0, time-stamp clock 100.0", "CPid12A5", k12A5Camera, true, 100,
       110, 0x0500, 50.0, 100.0},
      {"FPGA 0x04FF: the model's clocks stay", "CPid12A5", k12A5OldCamera, true, 100, 110, 0x04FF},
  };
  for (const OpenCase& c : cases) ExpectOpen(FrameRows(), c);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
