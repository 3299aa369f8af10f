// The simulated CmosQ cameras on the wire: the identity and ready polls their start-ups
// wait for (and the silent cameras that never answer them), the on-sensor controller of
// M6200, M6130's own request codes, the bridge requests of the start-ups and the frame
// sizes the cameras send.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/sim_camera.h"
#include "camsim/sim_test_support.h"
#include "usb/protocol_constants.h"

namespace camsim {
namespace {

namespace proto = usb::protocol;

// By name; with `pid`, the profile of that product id, which a further id of one camera
// names with its id ("SIM-M6801-7808").
const Profile& QProfile(const std::string& model, uint16_t pid = 0) {
  char own[8];
  std::snprintf(own, sizeof own, "-%04X", pid);
  for (const Profile& p : CmosBQFacts().profiles) {
    if (pid == 0 && p.model == model) return p;
    if (pid != 0 && p.product_id == pid && (p.model == model || p.model == model + own)) return p;
  }
  ADD_FAILURE() << "no profile " << model;
  static const Profile kNone{};
  return kNone;
}

class SimCmosQTest : public SimulatorTest {
 protected:
  // Plugs and opens the camera and runs the open-time check, which hands it the token.
  SimCamera& Connect(const Profile& profile) {
    SimCamera& cam = sim.Plug(profile);
    std::unique_ptr<usb::Device>& device = devices_.emplace_back();
    EXPECT_EQ(sim.backend().Open(sim.Path(cam), device), 0u);
    uint8_t answer[2] = {};
    EXPECT_EQ(device->ControlTransfer({usb::kVendorIn, proto::kCheckRequest, kToken, 0}, answer, 2, nullptr), 0u);
    return cam;
  }
  usb::Device& Device() { return *devices_.back(); }
  // A scrambled sensor-register write by `request`.
  uint32_t Write(uint16_t reg, uint16_t value, uint8_t request = 0x0B) {
    const uint16_t key = proto::RequestKey(kToken);
    return Device().ControlTransfer({usb::kVendorOut, request, uint16_t(value ^ key), uint16_t(reg ^ key)},
                                    nullptr, 0, nullptr);
  }
  // The three-byte sensor read by `request`: the word in the first two bytes.
  std::optional<uint16_t> Read(uint16_t reg, uint8_t request = 0x0A) {
    uint8_t bytes[3] = {};
    if (Device().ControlTransfer({usb::kVendorIn, request, 0, reg}, bytes, 3, nullptr) != 0) return std::nullopt;
    return uint16_t(bytes[0] << 8 | bytes[1]);
  }
  uint32_t Out(uint8_t request, uint16_t value = 0) {
    return Device().ControlTransfer({usb::kVendorOut, request, value, 0}, nullptr, 0, nullptr);
  }
  std::optional<uint8_t> InByte(uint8_t request) {
    uint8_t byte = 0xA5;
    if (Device().ControlTransfer({usb::kVendorIn, request, 0, 0}, &byte, 1, nullptr) != 0) return std::nullopt;
    return byte;
  }
  // A controller variable written as the host does: page 1, the address, the value.
  void WriteVariable(uint16_t variable, uint16_t value) {
    ASSERT_EQ(Write(0xF0, 1), 0u);
    ASSERT_EQ(Write(0xC6, variable), 0u);
    ASSERT_EQ(Write(0xC8, value), 0u);
  }
  std::optional<uint16_t> ReadVariable(uint16_t variable) {
    EXPECT_EQ(Write(0xF0, 1), 0u);
    EXPECT_EQ(Write(0xC6, variable), 0u);
    return Read(0xC8);
  }

  static constexpr uint16_t kToken = 0x5A3C;
  std::vector<std::unique_ptr<usb::Device>> devices_;
};

// Each poll: the register it reads, the bits it compares and the word that ends it.
struct PollCase {
  const char* key;
  uint16_t pid;
  uint16_t reg;
  uint16_t mask;
  uint16_t ready;
};
constexpr PollCase kPolls[] = {
    {"M6800", 0x6800, 0x3000, 0xFFFF, 0x2B00},  // the chip id
    {"M6801", 0x6801, 0x0000, 0xFF00, 0x2C00},  // byte 0 of the ready word
    {"M6801", 0x7808, 0x0000, 0xFF00, 0x2C00},
    {"M6901", 0x6901, 0x0000, 0xFF00, 0x2C00},
    {"M6010", 0x6010, 0x0000, 0xFF00, 0x2C00},
    {"M6B10", 0x6B10, 0x0000, 0xFF00, 0x2C00},
    {"M6014", 0x6014, 0x0000, 0xFF00, 0x2E00},  // the ready id, low byte cleared
    {"M0A12", 0x0A12, 0x3000, 0xFFFF, 0x2402},
};

TEST_F(SimCmosQTest, EachPollIsAnsweredByItsCameraAndNeverByItsSilentOne) {
  for (const PollCase& c : kPolls) {
    SCOPED_TRACE(std::string(c.key) + " under 0x" + std::to_string(c.pid));
    const std::string model = std::string("SIM-") + c.key;
    Connect(QProfile(model, c.pid));
    for (int poll = 0; poll < 3; ++poll) {
      const std::optional<uint16_t> word = Read(c.reg);
      ASSERT_TRUE(word.has_value());
      EXPECT_EQ(*word & c.mask, c.ready);
    }
    Connect(QProfile(model + "-SILENT"));
    for (int poll = 0; poll < 3; ++poll) {
      const std::optional<uint16_t> word = Read(c.reg);
      ASSERT_TRUE(word.has_value());
      EXPECT_NE(*word & c.mask, c.ready);
    }
  }
}

// Cameras whose start-up reads no id: their sensors answer no word the polls wait for.
TEST_F(SimCmosQTest, CamerasWithoutAPollHaveNoSilentVariant) {
  for (const char* key : {"M6130", "M6201", "M5002", "M6310", "M5003", "M6511", "M6510", "M6518", "M6900", "M0A51"}) {
    SCOPED_TRACE(key);
    const std::string model = std::string("SIM-") + key;
    EXPECT_EQ(QProfile(model).responders.size(), 0u);
    for (const Profile& p : CmosBQFacts().profiles) EXPECT_NE(p.model, model + "-SILENT");
  }
}

struct CommandCase {
  uint16_t command;
  uint16_t state;  // 0: the state before any command
};

TEST_F(SimCmosQTest, ControllerStateFollowsTheCommandWritten) {
  struct ControllerCase {
    const char* model;
    std::vector<CommandCase> steps;
  };
  const ControllerCase cases[] = {
      // Command 5 (refresh) moves nothing.
      {"SIM-M6200", {{5, 0}, {2, 7}, {5, 7}, {1, 3}, {2, 7}}},
      // The silent camera answers each command with the other one's state.
      {"SIM-M6200-SILENT", {{2, 3}, {1, 7}}},
  };
  for (const ControllerCase& c : cases) {
    SCOPED_TRACE(c.model);
    SimCamera& cam = Connect(QProfile(c.model));
    for (const CommandCase& step : c.steps) {
      SCOPED_TRACE(step.command);
      WriteVariable(0xA103, step.command);
      EXPECT_EQ(cam.ControllerVariable(0xA103), step.command);
      EXPECT_EQ(ReadVariable(0xA104), step.state);
    }
  }
}

TEST_F(SimCmosQTest, ControllerVariablesLiveOnPageOneOnly) {
  SimCamera& cam = Connect(QProfile("SIM-M6200"));
  WriteVariable(0x2703, 1600);
  EXPECT_EQ(ReadVariable(0x2703), 1600);
  EXPECT_EQ(ReadVariable(0x2705), 0);
  // Page 0: register 0xC8 is a core register, no variable.
  ASSERT_EQ(Write(0xF0, 0), 0u);
  ASSERT_EQ(Write(0xC6, 0x2703), 0u);
  ASSERT_EQ(Write(0xC8, 0x1234), 0u);
  EXPECT_EQ(cam.ControllerVariable(0x2703), 1600);
  EXPECT_EQ(Read(0xC8), 0);
  // A command written on page 0 moves no state.
  ASSERT_EQ(Write(0xC6, 0xA103), 0u);
  ASSERT_EQ(Write(0xC8, 2), 0u);
  EXPECT_EQ(cam.ControllerVariable(0xA104), 0);
  EXPECT_EQ(ReadVariable(0xA104), 0);
}

TEST_F(SimCmosQTest, OwnRequestCodesReachTheSensorRegisters) {
  SimCamera& cam = Connect(QProfile("SIM-M6130"));
  size_t mark = cam.trace().Mark();
  ASSERT_EQ(Write(0x0D, 0x29, 0x13), 0u);
  ASSERT_EQ(Write(0x30, 0x400, 0x13), 0u);
  EXPECT_EQ(cam.Register(Space::kRegister, 0x0D), 0x29u);
  EXPECT_EQ(cam.Register(Space::kRegister, 0x30), 0x400u);
  const std::vector<Op> writes = cam.trace().Since(mark, OpKind::kRegisterWrite);
  ASSERT_EQ(writes.size(), 2u);
  for (const Op& op : writes) EXPECT_EQ(op.request, 0x13);
  mark = cam.trace().Mark();
  EXPECT_TRUE(Read(0x0D, 0x12).has_value());
  const std::vector<Op> reads = cam.trace().Since(mark, OpKind::kRegisterRead);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].request, 0x12);
  EXPECT_EQ(reads[0].address, 0x0Du);
  EXPECT_EQ(cam.UnknownRequests(), 0u);

  // A camera of the family on the base's codes does not know them.
  AllowUnknownRequests();
  SimCamera& plain = Connect(QProfile("SIM-M6201"));
  EXPECT_EQ(Write(0x0D, 1, 0x13), usb::kErrorStall);
  EXPECT_FALSE(Read(0x0D, 0x12).has_value());
  EXPECT_EQ(plain.UnknownRequests(), 2u);
  EXPECT_EQ(Write(0x0D, 1), 0u);
  EXPECT_EQ(plain.Register(Space::kRegister, 0x0D), 1u);
}

TEST_F(SimCmosQTest, BridgeAnswersTheStartUpRequests) {
  SimCamera& cam = Connect(QProfile("SIM-M0A12"));
  EXPECT_EQ(Out(0x22), 0u);  // after the stream-on write
  EXPECT_EQ(InByte(0x2E), 0);
  Connect(QProfile("SIM-M6014"));
  EXPECT_EQ(InByte(0x2E), 0);
  SimCamera& flagged = Connect(QProfile("SIM-M6014-FLAG"));
  EXPECT_EQ(InByte(0x2E), 1);
  EXPECT_EQ(Out(0x2F, 2), 0u);  // the readout mode of the flag mode
  // The flag changes nothing of the poll.
  EXPECT_EQ(*Read(0x0000) & 0xFF00, 0x2E00);
  EXPECT_EQ(cam.UnknownRequests() + flagged.UnknownRequests(), 0u);
}

// The output size the host programs is the frame the sensor sends.
TEST_F(SimCmosQTest, FramesFollowTheProgrammedOutputSize) {
  for (const char* model : {"SIM-M6800", "SIM-M6801", "SIM-M6900", "SIM-M6901", "SIM-M6010", "SIM-M6014", "SIM-M6B10"}) {
    SCOPED_TRACE(model);
    SimCamera& cam = Connect(QProfile(model));
    FrameStream::Settings settings;
    settings.frame = *cam.profile().frame;
    settings.geometry_source = GeometrySource::kRegistersLenient;
    FrameStream stream(cam, settings);
    ASSERT_EQ(Write(0x034C, 64), 0u);
    ASSERT_EQ(Write(0x034E, 24), 0u);
    EXPECT_FALSE(stream.Running());
    ASSERT_EQ(Out(0x8A), 0u);  // the bridge's start command
    EXPECT_TRUE(stream.Running());
    std::vector<uint8_t> frame(4096);
    usb::BulkRead read(frame.data(), uint32_t(frame.size()));
    ASSERT_EQ(Device().SubmitBulkRead(cam.profile().frame_endpoint, read), 0u);
    if (read.done.Wait(5000) != WAIT_OBJECT_0) {
      Device().AbortPipe(cam.profile().frame_endpoint);
      read.done.Wait(INFINITE);
      FAIL() << "no frame";
    }
    EXPECT_EQ(read.error, 0u);
    EXPECT_EQ(read.bytes, 64u * 24u);
    ASSERT_EQ(Out(0x88), 0u);
    EXPECT_FALSE(stream.Running());
    devices_.pop_back();  // its reads end before the stream goes
  }
}

TEST_F(SimCmosQTest, FramesAreTheRowsSizesAndM6200SendsTwoBytesAPixel) {
  struct SizeCase {
    const char* model;
    uint32_t width, height;
    size_t bytes;
  };
  const SizeCase cases[] = {
      {"SIM-M6130", 1280, 1024, 1280 * 1024},     {"SIM-M6200", 1600, 1200, 1600 * 1200 * 2},
      {"SIM-M6310", 2048, 1536, 2048 * 1536},     {"SIM-M6511", 2592, 1944, 2592 * 1944},
      {"SIM-M6014", 4096, 3288, 4096 * 3288},     {"SIM-M0A12", 1280, 960, 1280 * 960},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.model);
    SimCamera& cam = sim.Plug(QProfile(c.model));
    FrameStream stream(cam);
    EXPECT_EQ(cam.profile().frame->geometry.width, c.width);
    EXPECT_EQ(cam.profile().frame->geometry.height, c.height);
    EXPECT_EQ(stream.FrameBytes(), c.bytes);
  }
}

// The rows a catalogue-wide run takes are the records, in row order; the variants
// follow and carry the ids of their records.
TEST_F(SimCmosQTest, FolderHoldsTheRecordsInRowOrderThenTheirVariants) {
  const FactsFolder folder = CmosBQFacts();
  const char* const keys[] = {"M6130", "M6200", "M6201", "M5002", "M6310", "M5003", "M6511", "M6510", "M6518",
                              "M6800", "M6801", "M6900", "M6901", "M6010", "M6014", "M6B10", "M0A12", "M0A51",
                              "M6510", "M6801"};
  ASSERT_EQ(folder.facts.size(), std::size(keys));
  for (size_t i = 0; i < folder.facts.size(); ++i) EXPECT_EQ(folder.facts[i].key, keys[i]) << i;
  EXPECT_EQ(folder.facts[18].pid, 0x6512);
  EXPECT_EQ(folder.facts[19].pid, 0x7808);
  for (const Profile& p : folder.profiles) {
    const size_t dash = p.model.find('-', 4);
    if (dash == std::string_view::npos) continue;
    SCOPED_TRACE(std::string(p.model));
    char own[8];
    std::snprintf(own, sizeof own, "-%04X", p.product_id);
    if (p.model.substr(dash) == own) continue;  // a further product id, named for it
    EXPECT_EQ(p.product_id, QProfile(std::string(p.model.substr(0, dash))).product_id);
  }
  // The further product ids have names of their own.
  EXPECT_EQ(QProfile("SIM-M6510-6512").product_id, 0x6512);
  EXPECT_EQ(QProfile("SIM-M6801-7808").product_id, 0x7808);
}

}  // namespace
}  // namespace camsim
