#include "camsim/sim_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "camsim/sensor_personality.h"
#include "camsim/sim_test_support.h"
#include "camsim/simulator.h"
#include "usb/protocol_constants.h"

namespace camsim {
namespace {

namespace proto = usb::protocol;

class SimCameraTest : public SimulatorTest {
 protected:
  std::unique_ptr<usb::Device> Open(SimCamera& cam) {
    std::unique_ptr<usb::Device> device;
    EXPECT_EQ(sim.backend().Open(sim.Path(cam), device), 0u);
    return device;
  }
  uint32_t Out(usb::Device& d, uint8_t request, uint16_t value, uint16_t index, uint8_t* data = nullptr,
               uint32_t length = 0) {
    return d.ControlTransfer({usb::kVendorOut, request, value, index}, data, length, nullptr);
  }
  uint32_t In(usb::Device& d, uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length,
              uint32_t* got = nullptr) {
    return d.ControlTransfer({usb::kVendorIn, request, value, index}, data, length, got);
  }
};

TEST_F(SimCameraTest, CheckAnswersReadyAfterTheProfileDelayOrNever) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  auto d = Open(cam);
  uint8_t answer[2] = {};
  ASSERT_EQ(In(*d, proto::kCheckRequest, 0x4321, 0, answer, 2), 0u);
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(cam.Token(), 0x4321);
  win::SleepMs(cam.profile().ready_delay_ms);
  ASSERT_EQ(In(*d, proto::kCheckRequest, 0x4321, 0, answer, 2), 0u);
  EXPECT_EQ(answer[0], proto::kReadyCode);

  Faults never;
  never.never_ready = true;
  cam.SetFaults(never);
  win::SleepMs(5000);
  ASSERT_EQ(In(*d, proto::kCheckRequest, 1, 0, answer, 2), 0u);
  EXPECT_EQ(answer[0], 0);
}

// A listed name's ":ready" takes the power-up delay away, alone or beside the other
// suffixes in either order; a name without it keeps the delay.
TEST_F(SimCameraTest, ReadySuffixAnswersTheFirstCheckReady) {
  const struct {
    const char* name;
    uint16_t product_id;
    bool ready_at_once;
  } cases[] = {
      {"SIMCMOS:ready", 0x5101, true},
      {"SIMCCD", 0x5103, false},
      {"SIM-M15B2:static:ready", 0x15B2, true},
      {"SIM-M15D0:ready:noise", 0x15D0, true},
      {"SIM-M1541:noise", 0x1541, false},
  };
  std::string list;
  for (const auto& c : cases) list += std::string(list.empty() ? "" : ",") + c.name;
  ASSERT_EQ(sim.PlugList(list, Frames::kLive), std::size(cases));
  const std::vector<usb::DeviceInfo> devices = sim.backend().Enumerate(0x0547);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const usb::DeviceInfo& d) { return d.product_id == c.product_id; });
    ASSERT_NE(it, devices.end());
    std::unique_ptr<usb::Device> d;
    ASSERT_EQ(sim.backend().Open(it->path, d), 0u);
    uint8_t answer[2] = {};
    ASSERT_EQ(In(*d, proto::kCheckRequest, 0x1234, 0, answer, 2), 0u);
    EXPECT_EQ(answer[0] == proto::kReadyCode, c.ready_at_once);
  }
}

TEST_F(SimCameraTest, ChallengeOnAnyCodeOfTheRangesAndTheWrongAnswerFault) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  auto d = Open(cam);
  proto::Block16 challenge{};
  for (int i = 0; i < 16; ++i) challenge[size_t(i)] = uint8_t(i * 17 + 3);
  const proto::Block16 expected = proto::ChallengeAnswer(challenge);
  for (const auto& [send, answer_code] : {std::pair{0x40, 0x60}, std::pair{0x5F, 0x7F}, std::pair{0x51, 0x6B}}) {
    proto::Block16 copy = challenge;
    ASSERT_EQ(Out(*d, uint8_t(send), 0, 0, copy.data(), 16), 0u);
    proto::Block16 answer{};
    ASSERT_EQ(In(*d, uint8_t(answer_code), 0, 0, answer.data(), 16), 0u);
    EXPECT_EQ(answer, expected);
  }
  Faults wrong;
  wrong.wrong_challenge = true;
  cam.SetFaults(wrong);
  proto::Block16 copy = challenge, answer{};
  ASSERT_EQ(Out(*d, 0x40, 0, 0, copy.data(), 16), 0u);
  ASSERT_EQ(In(*d, 0x60, 0, 0, answer.data(), 16), 0u);
  EXPECT_NE(answer, expected);

  // The skipped code is no answer code: unknown, stalled, counted.
  AllowUnknownRequests();
  ASSERT_EQ(Out(*d, 0x40, 0, 0, copy.data(), 16), 0u);
  EXPECT_EQ(In(*d, proto::kChallengeAnswerSkip, 0, 0, answer.data(), 16), usb::kErrorStall);
  EXPECT_EQ(cam.UnknownRequests(), 1u);
}

TEST_F(SimCameraTest, DecodesScrambledWritesPerPersonality) {
  SimCamera& cmos = *sim.Plug("SIMCMOS");
  SimCamera& ccd = *sim.Plug("SIMCCD");
  auto dc = Open(cmos);
  auto dd = Open(ccd);
  uint8_t scratch[2] = {};
  const uint16_t token = 0x0BAD;
  ASSERT_EQ(In(*dc, proto::kCheckRequest, token, 0, scratch, 2), 0u);
  ASSERT_EQ(In(*dd, proto::kCheckRequest, token, 0, scratch, 2), 0u);
  const uint16_t k = proto::RequestKey(token);

  const size_t mark = cmos.trace().Mark();
  ASSERT_EQ(Out(*dc, 0x0B, 0x00AB ^ k, 0x0123 ^ k), 0u);
  ASSERT_EQ(In(*dc, 0x0B, 0x0007 ^ k, 0x0124 ^ k, scratch, 1), 0u);  // legacy form
  ASSERT_EQ(Out(*dc, 0x0B, uint16_t((0x34 << 8) | 0x5A) ^ k, uint16_t(0x1000 | 0x12) ^ k), 0u);
  ASSERT_EQ(Out(*dc, 0x0D, 0xBEEF ^ k, 0x0040 ^ k), 0u);
  const auto writes = cmos.trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0].space, Space::kRegister);
  EXPECT_EQ(writes[0].address, 0x0123u);
  EXPECT_EQ(writes[0].value, 0x00ABu);
  EXPECT_FALSE(writes[0].legacy_form);
  EXPECT_TRUE(writes[1].legacy_form);
  EXPECT_EQ(writes[2].space, Space::kSensor);
  EXPECT_EQ(writes[2].address, 0x1234u);
  EXPECT_EQ(writes[2].value, 0x5Au);
  EXPECT_EQ(writes[3].space, Space::kFpga);
  EXPECT_EQ(cmos.Register(Space::kFpga, 0x0040), 0xBEEFu);

  // CCD: a plain 0x0D alone is an FPGA write; 0x0D + 0x0E on one register one 32-bit write.
  const size_t ccd_mark = ccd.trace().Mark();
  ASSERT_EQ(Out(*dd, 0x0D, 0x1111, 0x0030), 0u);
  ASSERT_EQ(Out(*dd, 0x0D, 0xDEAD ^ k, 0x0020 ^ k), 0u);
  ASSERT_EQ(Out(*dd, 0x0E, 0xBEEF ^ k, 0x0020 ^ k), 0u);
  const auto ccd_writes = ccd.trace().Since(ccd_mark, OpKind::kRegisterWrite);
  ASSERT_EQ(ccd_writes.size(), 2u);
  EXPECT_EQ(ccd_writes[0].space, Space::kFpga);
  EXPECT_EQ(ccd_writes[0].value, 0x1111u);
  EXPECT_EQ(ccd_writes[1].space, Space::kCcd32);
  EXPECT_EQ(ccd_writes[1].value, 0xDEADBEEFu);
  uint8_t word[4] = {};
  ASSERT_EQ(In(*dd, 0x0C, 0, 0x0020, word, 4), 0u);
  EXPECT_EQ(word[0], 0xCA);  // the profile's constant responder wins over the stored value
}

TEST_F(SimCameraTest, BulkListWaitsOnTheCameraSide) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  auto d = Open(cam);
  // {0x0100, 1}, {0xFFFF, 30}, {0x0101, 2}, little-endian.
  uint8_t table[] = {0x00, 0x01, 0x01, 0x00, 0xFF, 0xFF, 30, 0x00, 0x01, 0x01, 0x02, 0x00};
  const size_t mark = cam.trace().Mark();
  ASSERT_EQ(Out(*d, 0xDA, 0, 0, table, sizeof table), 0u);
  const auto ops = cam.trace().Since(mark);
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[1].kind, OpKind::kBulkListBegin);
  EXPECT_EQ(ops[3].kind, OpKind::kCameraWait);
  EXPECT_EQ(ops[4].time_ns - ops[2].time_ns, 30000000u);
  EXPECT_EQ(ops[5].kind, OpKind::kBulkListEnd);
  // The rule of the profile: writing 1 to register 0x100 raises FPGA register 0x42.
  EXPECT_EQ(cam.Register(Space::kFpga, 0x0042), 1u);
}

TEST_F(SimCameraTest, BulkTriplesReachTheSpaceTheirTargetNames) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  auto d = Open(cam);
  const struct {
    uint16_t target;
    Space space;
  } cases[] = {{0x02BA, Space::kRegister}, {0x0134, Space::kSonyI2c}, {0x0160, Space::kSonyI2c},
               {0x0166, Space::kSonyI2c},  {0x016C, Space::kSonyI2c},  {0x026C, Space::kSonyI2c},
               {0x0001, Space::kFpga},     {0x0002, Space::kSensor}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // {target, 0x3E08, 0x5A}, little-endian.
    uint8_t triple[] = {uint8_t(c.target), uint8_t(c.target >> 8), 0x08, 0x3E, 0x5A, 0x00};
    const size_t mark = cam.trace().Mark();
    ASSERT_EQ(Out(*d, 0x22, 0, 0, triple, sizeof triple), 0u);
    const auto writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].space, c.space);
    EXPECT_EQ(writes[0].address, 0x3E08u);
    EXPECT_EQ(writes[0].value, 0x5Au);
  }
}

TEST_F(SimCameraTest, StorageRefusesTransfersPastTheEnd) {
  SimCamera& cam = *sim.Plug("SIMLEGACY");  // 8 KiB EEPROM
  auto d = Open(cam);
  std::vector<uint8_t> buffer(4096);
  EXPECT_EQ(In(*d, 0xEF, 0x1000, 0, buffer.data(), 4096), 0u);
  EXPECT_EQ(In(*d, 0xEF, 0x1800, 0, buffer.data(), 4096), usb::kErrorStall);
  EXPECT_EQ(Out(*d, 0xEE, 0x1F00, 0, buffer.data(), 512), usb::kErrorStall);
  EXPECT_EQ(cam.Eeprom()[0x1F00], 0xFF);
}

TEST_F(SimCameraTest, HostileRepliesVaryInLengthAndContent) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  auto d = Open(cam);
  Faults hostile;
  hostile.hostile = true;
  hostile.hostile_seed = 7;
  cam.SetFaults(hostile);
  std::set<uint32_t> lengths;
  uint32_t stalls = 0;
  for (int i = 0; i < 64; ++i) {
    uint8_t buffer[16];
    uint32_t got = 0;
    const uint32_t e = In(*d, 0x2B, 0, 0, buffer, 16, &got);
    if (e == usb::kErrorStall) ++stalls;
    else lengths.insert(got);
  }
  EXPECT_GT(lengths.size(), 4u);
  EXPECT_GT(stalls, 0u);
}

// Profiles with sensor rows come with their personality: its reads go through the
// camera's request path, so the camera's faults and trace apply to them too.
TEST_F(SimCameraTest, PersonalityReadsMeetTheCameraFaultsAndTrace) {
  SimCamera& cam = *sim.Plug("SIMCMOS");
  SensorPersonality* personality = sim.Personality(cam);
  ASSERT_NE(personality, nullptr);
  EXPECT_EQ(sim.Personality(*sim.Plug("SIMLEGACY")), nullptr);
  auto d = Open(cam);
  const uint16_t key = proto::RequestKey(cam.Token());
  auto reg = [key](uint16_t r) { return uint16_t(r ^ key); };
  // Two bytes for the serial channel of the I/O logic.
  for (uint16_t b : {0x41, 0x42}) ASSERT_EQ(Out(*d, 0x0B, reg(b), reg(0xEC58)), 0u);
  Faults stall;
  stall.stall_next = 1;
  cam.SetFaults(stall);
  uint8_t answer[2] = {};
  EXPECT_EQ(In(*d, 0x0A, key, reg(0xEA60), answer, 2), usb::kErrorStall);  // nothing consumed
  const size_t mark = cam.trace().Mark();
  ASSERT_EQ(In(*d, 0x0A, key, reg(0xEA60), answer, 2), 0u);
  EXPECT_EQ(answer[0] << 8 | answer[1], 0x4142);
  EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kVendorRequest), 1u);
  const auto reads = cam.trace().Since(mark, OpKind::kRegisterRead);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].address, 0xEA60u);
  EXPECT_EQ(reads[0].value, 0x4142u);
  // The cooler rows: a target and the cooler on reach the thermal state.
  ASSERT_EQ(Out(*d, 0x0B, reg(uint16_t(-80)), reg(0x2600)), 0u);
  ASSERT_EQ(Out(*d, 0x0B, reg(1), reg(0x2700)), 0u);
  const auto state = personality->Thermal();
  EXPECT_TRUE(state.cooler_on);
  EXPECT_EQ(state.target_tenths, -80);
}

}  // namespace
}  // namespace camsim

namespace camsim {
namespace {

// A trace with a limit keeps the newest entries; marks count every entry ever added, so
// a mark reads what is left after it, and one past the dropped part reads exactly its own.
TEST(OpTraceLimit, KeepsTheNewestEntriesAndMarksStillCount) {
  OpTrace trace;
  const auto add = [&trace](uint32_t value) {
    Op op;
    op.kind = OpKind::kRegisterWrite;
    op.value = value;
    trace.Add(op);
  };
  add(1);
  add(2);
  trace.SetLimit(3);
  for (uint32_t v = 3; v <= 6; ++v) add(v);
  EXPECT_EQ(trace.Mark(), 6u);
  EXPECT_EQ(trace.Held(), 3u);
  const auto values = [](const std::vector<Op>& ops) {
    std::vector<uint32_t> v;
    for (const Op& op : ops) v.push_back(op.value);
    return v;
  };
  EXPECT_EQ(values(trace.Since(0)), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(values(trace.Since(4)), (std::vector<uint32_t>{5, 6}));
  EXPECT_EQ(values(trace.Since(6)), std::vector<uint32_t>{});
  // Replacing the newest entry of a kind works on what is held.
  Op replaced;
  replaced.kind = OpKind::kRegisterWrite;
  replaced.value = 60;
  trace.ReplaceLastOfKind(replaced);
  EXPECT_EQ(values(trace.Since(5)), std::vector<uint32_t>{60});
}

// A camera plugged to stream live (as OSTREL_SIMULATE plugs them) keeps a bounded trace;
// one a test plugs keeps everything it is told.
TEST(OpTraceLimit, LiveCamerasKeepABoundedTraceTestCamerasAll) {
  constexpr size_t kMany = 20000;
  Simulator sim;
  SimCamera* live = sim.Plug("SIMCMOS", Frames::kLive);
  SimCamera* by_test = sim.Plug("SIMCMOS");
  ASSERT_NE(live, nullptr);
  ASSERT_NE(by_test, nullptr);
  for (size_t i = 0; i < kMany; ++i) {
    live->trace().Add(Op{});
    by_test->trace().Add(Op{});
  }
  EXPECT_EQ(live->trace().Mark(), kMany);
  EXPECT_LT(live->trace().Held(), kMany / 2);
  EXPECT_EQ(by_test->trace().Held(), kMany);
}

}  // namespace
}  // namespace camsim
