#include "device/accessory/fpga_spi_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/accessory/package_writer.h"
#include "device/accessory/sim_spi_bridge.h"

namespace ostrel::accessory {
namespace {

using testing::FpgaImageParams;
using testing::SimSpiBridge;
using testing::WriteFpgaImage;

std::vector<uint8_t> Frames(size_t count) {
  std::vector<uint8_t> data(count * 16);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  return data;
}

FpgaImageParams TwoComponents() {
  FpgaImageParams params;
  params.component_frames = {3, 2};
  params.count55 = 2;
  params.frames = Frames(5);
  return params;
}

struct Outcome {
  HRESULT hr;
  int error;
  std::vector<int> progress;
};

Outcome Play(SimSpiBridge& bridge, int action, const std::vector<uint8_t>& image) {
  Outcome run{};
  run.hr = ProgramFpgaSpi(
      bridge, action, image, [](int p, void* c) { static_cast<std::vector<int>*>(c)->push_back(p); }, &run.progress,
      &run.error);
  return run;
}

TEST(FpgaSpiCrc, KermitCheckValue) { EXPECT_EQ(spi::Crc16Kermit({reinterpret_cast<const uint8_t*>("123456789"), 9}), 0x2189); }

TEST(FpgaSpiPlayer, ProgramsEveryFrameInOrderWithProgress) {
  SimSpiBridge bridge;
  const Outcome run = Play(bridge, 4, WriteFpgaImage(TwoComponents()));
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.progress, (std::vector<int>{33, 66, 99, 49, 99}));
  EXPECT_EQ(bridge.mode_changes, (std::vector<uint16_t>{1, 0}));
  std::vector<uint8_t> streamed;
  for (const auto& s : bridge.sent) {
    if (s.opcode == 0xAE) {
      EXPECT_EQ(s.args, std::vector<uint8_t>{1});  // action 4 plays in mode 1
    }
    if (s.opcode == 0xEE) streamed.insert(streamed.end(), s.args.begin(), s.args.end());
  }
  EXPECT_EQ(streamed, Frames(5));
  const std::vector<uint8_t> ops = bridge.Opcodes();
  EXPECT_EQ(std::vector<uint8_t>(ops.end() - 3, ops.end()), (std::vector<uint8_t>{0x0C, 0x23, 0x23}));
}

TEST(FpgaSpiPlayer, ProgressOfALongComponentCountsEachPercentOnce) {
  FpgaImageParams params;
  params.component_frames = {200};
  params.count55 = 1;
  params.frames = Frames(200);
  SimSpiBridge bridge;
  const Outcome run = Play(bridge, 6, WriteFpgaImage(params));
  ASSERT_EQ(run.hr, S_OK);
  std::vector<int> expected(99);
  for (int i = 0; i < 99; ++i) expected[size_t(i)] = i + 1;
  EXPECT_EQ(run.progress, expected);
}

TEST(FpgaSpiPlayer, RefusedImagesAndDevices) {
  const auto bad_magic = [] {
    FpgaImageParams s = TwoComponents();
    s.magic[0] = 'X';
    return WriteFpgaImage(s);
  }();
  const auto bad_crc = [] {
    FpgaImageParams s = TwoComponents();
    s.break_crc = true;
    return WriteFpgaImage(s);
  }();
  const auto other_identity = [] {
    FpgaImageParams s = TwoComponents();
    s.identity = 0x0F8201CF;
    return WriteFpgaImage(s);
  }();
  const std::vector<uint8_t> good = WriteFpgaImage(TwoComponents());
  std::vector<uint8_t> truncated(good.begin(), good.end() - 10);  // N now beyond the data
  std::vector<uint8_t> tiny(good.begin(), good.begin() + 40);

  const struct {
    const char* name;
    const std::vector<uint8_t>* image;
    int action;
    int error;
  } kCases[] = {
      {"magic", &bad_magic, 4, kFpgaBadImage},        {"crc", &bad_crc, 4, kFpgaBadImage},
      {"identity", &other_identity, 4, kFpgaIdentityMismatch}, {"action 0", &good, 0, kFpgaBadAction},
      {"action 8", &good, 8, kFpgaBadAction},         {"check only", &good, 1, 0},
      {"check only 2", &good, 2, 0},                  {"short", &truncated, 4, kFpgaBadImage},
      {"tiny", &tiny, 4, kFpgaBadImage},
  };
  for (const auto& c : kCases) {
    SimSpiBridge bridge;
    const Outcome run = Play(bridge, c.action, *c.image);
    EXPECT_EQ(run.hr, E_FAIL) << c.name;
    EXPECT_EQ(run.error, c.error) << c.name;
    EXPECT_EQ(bridge.mode_changes, (std::vector<uint16_t>{1, 0})) << c.name;
    const std::vector<uint8_t> ops = bridge.Opcodes();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xEE), 0) << c.name;
  }
}

TEST(FpgaSpiPlayer, UnknownFpgaIsNeverPlayed) {
  SimSpiBridge bridge;
  bridge.identity = 0x0F8101C0;
  const Outcome run = Play(bridge, 4, WriteFpgaImage(TwoComponents()));
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_EQ(bridge.Opcodes(), std::vector<uint8_t>{0x0F});
  EXPECT_EQ(bridge.mode_changes, (std::vector<uint16_t>{1, 0}));
}

TEST(FpgaSpiPlayer, FailuresAreNeverSuccess) {
  const struct {
    const char* name;
    int action;
    int fail_frame;
    int fail_transfer_at;
    uint8_t enable_status;
    size_t frames_in_image;
    int error;
  } kCases[] = {
      {"frame status, action 4", 4, 2, 0, 0, 5, kFpgaFrameFailureAction45},
      {"frame status, action 6", 6, 2, 0, 0, 5, kFpgaFrameFailureAction6},
      {"enable refused", 4, 0, 0, 1, 5, kFpgaEnableFailure},
      {"image holds fewer frames than declared", 4, 0, 0, 0, 4, kFpgaFrameFailureAction45},
      {"identity read transfer", 4, 0, 3, 0, 5, kFpgaBadStatus},
  };
  for (const auto& c : kCases) {
    FpgaImageParams params = TwoComponents();
    params.frames = Frames(c.frames_in_image);
    SimSpiBridge bridge;
    bridge.fail_frame = c.fail_frame;
    bridge.fail_transfer_at = c.fail_transfer_at;
    bridge.enable_status = c.enable_status;
    const Outcome run = Play(bridge, c.action, WriteFpgaImage(params));
    EXPECT_EQ(run.hr, E_FAIL) << c.name;
    EXPECT_EQ(run.error, c.error) << c.name;
    EXPECT_EQ(bridge.mode_changes.back(), 0) << c.name;
  }
  // The frame that met the bad status gets the diagnostic read.
  SimSpiBridge bridge;
  bridge.fail_frame = 2;
  Play(bridge, 4, WriteFpgaImage(TwoComponents()));
  const std::vector<uint8_t> ops = bridge.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xEE), 2);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xD8), 1);
}

TEST(FpgaSpiPlayer, RefusedProgrammingModeIsAnsweredAtOnce) {
  SimSpiBridge bridge;
  bridge.refuse_mode = true;
  const Outcome run = Play(bridge, 4, WriteFpgaImage(TwoComponents()));
  EXPECT_EQ(run.hr, E_FAIL);
  EXPECT_TRUE(bridge.sent.empty());
}

TEST(FpgaSpiPlayer, KeysUnlockWhenTheDeviceAsks) {
  FpgaImageParams params = TwoComponents();
  params.key_a = std::vector<uint8_t>(32, 0xA1);
  params.key_b = std::vector<uint8_t>(32, 0xB2);
  for (const uint8_t flags : {uint8_t(0x2), uint8_t(0x4), uint8_t(0x6)}) {
    SimSpiBridge bridge;
    bridge.security[7] = flags;
    ASSERT_EQ(Play(bridge, 4, WriteFpgaImage(params)).hr, S_OK) << int(flags);
    const std::vector<uint8_t> ops = bridge.Opcodes();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xA8), (flags & 2) ? 1 : 0);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xAA), (flags & 4) ? 1 : 0);
    for (const auto& s : bridge.sent)
      if (s.opcode == 0xEB || s.opcode == 0xEC) {
        EXPECT_EQ(s.args.size(), 16u);
      }
  }
  // A key the image lacks cannot be loaded.
  params.key_b.clear();
  SimSpiBridge bridge;
  bridge.security[7] = 0x4;
  const Outcome run = Play(bridge, 4, WriteFpgaImage(params));
  EXPECT_EQ(run.error, kFpgaKeyFailure);
}

TEST(FpgaSpiPlayer, SecurityCheckOfAction7) {
  const struct {
    uint8_t record_byte1;
    uint8_t answer_byte1;
    int error;
  } kCases[] = {{0, 0, 0}, {0x4, 0, kFpgaSecurityFailure}, {0, 64, kFpgaSecurityFailure}};
  for (const auto& c : kCases) {
    SimSpiBridge bridge;
    bridge.security[1] = c.record_byte1;
    bridge.security_answer[1] = c.answer_byte1;
    const Outcome run = Play(bridge, 7, WriteFpgaImage(TwoComponents()));
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.hr, c.error == 0 ? S_OK : E_FAIL);
  }
}

TEST(FpgaSpiPlayer, Action3PlaysTheLastComponentsOfBlock9) {
  FpgaImageParams params;
  params.component_frames = {1, 2, 3};
  params.count53 = 3;  // last
  params.count57 = 2;  // first = 2
  params.frames_action3 = Frames(5);
  SimSpiBridge bridge;
  const Outcome run = Play(bridge, 3, WriteFpgaImage(params));
  EXPECT_EQ(run.hr, S_OK);
  EXPECT_EQ(run.progress, (std::vector<int>{49, 99, 33, 66, 99}));
  // More components asked for than exist is a failure, not an early success.
  params.count57 = 4;
  SimSpiBridge again;
  EXPECT_EQ(Play(again, 3, WriteFpgaImage(params)).error, kFpgaFrameFailureAction3);
}

}  // namespace
}  // namespace ostrel::accessory
