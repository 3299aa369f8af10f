// The simulated CCD cameras of the CSonyCcd base, driven over the wire as the host does:
// their chip identity and identification answers (and a camera whose identity is flipped
// answering neither), the version and temperature registers, the frame register 0x1500
// that holds, runs and counts frames of the pixel bytes and 4 more, the window and depth
// registers; 13B7's 16-bit registers with its run register, I/O-block trigger, 68-byte
// trailer, cooler on the thermal model and AD offset record. The expected values are the
// cameras' own tables, written out here, not read from the rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camsim/model_facts.h"
#include "camsim/sim_test_support.h"
#include "camsim/trailer.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"

namespace camsim {
namespace {

namespace proto = usb::protocol;

constexpr uint8_t kRead16 = 0x0A;
constexpr uint8_t kWrite16 = 0x0B;
constexpr uint8_t kRead32 = 0x0C;
constexpr uint8_t kWriteHigh = 0x0D;
constexpr uint8_t kWriteLow = 0x0E;
constexpr uint8_t kBulkPairs = 0xDA;
constexpr uint8_t kStatusRequest = 0x10;
constexpr uint8_t kEepromRead = 0xEF;
constexpr uint16_t kToken = 0x3C5A;
constexpr uint32_t kBlock = 262144;

const Profile* CcdBProfile(std::string_view model) {
  for (const Profile& p : CcdBFacts().profiles) {
    if (p.model == model) return &p;
  }
  return nullptr;
}

// The profile with its chip identity flipped, as a camera of another chip answers.
Profile FlippedIdentity(const Profile& profile, std::vector<Responder>& storage) {
  storage.assign(profile.responders.begin(), profile.responders.end());
  Profile flipped = profile;
  storage[0].value = uint16_t(~storage[0].value);
  flipped.responders = storage;
  return flipped;
}

class SimCcdBCameraTest : public SimulatorTest {
 protected:
  void TearDown() override {
    device.reset();
    SimulatorTest::TearDown();
  }
  void Open(std::string_view model) {
    const Profile* profile = CcdBProfile(model);
    ASSERT_NE(profile, nullptr) << model;
    Open(*profile);
  }
  // Plugs the camera streaming the window and depth it is programmed for, opens it and
  // runs the open-time check that hands it the token.
  void Open(const Profile& profile) {
    device.reset();
    cam = &sim.Plug(profile, Frames::kLiveStatic);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
    uint8_t answer[2] = {};
    ASSERT_EQ(In(proto::kCheckRequest, kToken, 0, answer, 2), 0u);
    key = proto::RequestKey(kToken);
  }
  uint32_t In(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t length) {
    uint32_t done = 0;
    return device->ControlTransfer({usb::kVendorIn, request, value, index}, data, length, &done);
  }
  void Out(uint8_t request, uint16_t value, uint16_t index, uint8_t* data = nullptr, uint32_t length = 0) {
    ASSERT_EQ(device->ControlTransfer({usb::kVendorOut, request, value, index}, data, length, nullptr), 0u);
  }
  // The host's 32-bit register write: the high half by 0x0D, the low half by 0x0E.
  void Write32(uint16_t reg, uint32_t value) {
    Out(kWriteHigh, uint16_t(uint16_t(value >> 16) ^ key), uint16_t(reg ^ key));
    Out(kWriteLow, uint16_t(uint16_t(value) ^ key), uint16_t(reg ^ key));
  }
  // The 32-bit read: four bytes, most significant first, nothing scrambled.
  uint32_t Read32(uint16_t reg) {
    uint8_t b[4] = {};
    EXPECT_EQ(In(kRead32, 0, reg, b, 4), 0u);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  }
  void Write16(uint16_t reg, uint16_t value) { Out(kWrite16, uint16_t(value ^ key), uint16_t(reg ^ key)); }
  uint16_t Read16(uint16_t reg) {
    uint8_t b[2] = {};
    EXPECT_EQ(In(kRead16, key, uint16_t(reg ^ key), b, 2), 0u);
    return uint16_t(b[0] << 8 | b[1]);
  }
  // One bulk list of {register, value} pairs, little-endian.
  void Pairs(std::initializer_list<std::pair<uint16_t, uint16_t>> pairs) {
    std::vector<uint8_t> bytes;
    for (const auto& [reg, value] : pairs) {
      for (uint16_t w : {reg, value}) {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
      }
    }
    Out(kBulkPairs, 0, 0, bytes.data(), uint32_t(bytes.size()));
  }

  // The bytes of the next frame, read in blocks as the host reads them (a frame ends on a
  // short transfer); empty when none comes in time.
  std::vector<uint8_t> Frame(uint32_t timeout_ms = 5000) {
    const uint8_t pipe = cam->profile().frame_endpoint;
    EXPECT_EQ(device->SetPipePolicy(pipe, usb::PipePolicy::kTransferTimeout, timeout_ms), 0u);
    std::vector<uint8_t> frame;
    for (;;) {
      std::vector<uint8_t> block(kBlock);
      uint32_t done = 0;
      if (device->ReadPipe(pipe, block.data(), kBlock, nullptr, &done) != 0) return {};
      frame.insert(frame.end(), block.begin(), block.begin() + done);
      if (done < kBlock) return frame;
    }
  }
  bool FrameComes() { return !Frame(2000).empty(); }

  SimCamera* cam = nullptr;
  uint16_t key = 0;
  std::unique_ptr<usb::Device> device;
};

// Identification: the register, the value the host writes and the words the chip may
// answer; the camera answers the first, its "-ID" variant the second.
struct Identification {
  const char* key;
  uint16_t reg;
  uint32_t written;
  uint32_t answer;
  uint32_t other = 0;  // 0: the chip has one answer
};
constexpr Identification kIdentifications[] = {
    {"M103A", 0xFFFB, 0x694, 0x99280694},         {"M1039", 0xFFFB, 0x694, 0x99280694},
    {"M11D4", 0xFFF9, 0x825, 0x99280825},         {"M101D", 0xFFFD, 0x814, 0x99280814},
    {"M1022", 0xFFFC, 0x834, 0x99280834},         {"M1021", 0xFFFC, 0x834, 0x99280834},
    {"M1083", 0xFFF9, 0x825, 0x99280825, 0x99281825}, {"M1082", 0xFFF9, 0x825, 0x99280825, 0x99281825},
    {"M108C", 0xFFFD, 0x814, 0x99280814},         {"M1090", 0xFFFC, 0x834, 0x99280834},
    {"M101A", 0xFFFA, 0x285, 0x99281285, 0x99280285}, {"M101C", 0xFFF9, 0x825, 0x99280825},
    {"M101B", 0xFFF9, 0x825, 0x99280825},         {"M1016", 0xFFFE, 0x674, 0x99280674},
    {"M1015", 0xFFFE, 0x674, 0x99280674},         {"M1012", 0xFFFB, 0x694, 0x99280694},
    {"M4020", 0xFFFA, 0x285, 0x99281285, 0x99280285}, {"M400A", 0xFFFB, 0x694, 0x99280694},
    {"M1085", 0xFFFE, 0x674, 0x99280674},         {"M4004", 0xFFFE, 0x674, 0x99280674},
    {"M1089", 0xFFFB, 0x694, 0x99280694, 0x99280695}, {"M2106", 0xFFFB, 0x694, 0x99280694, 0x99280695},
};

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", v);
  return text;
}

// The identity 00 00 99 28 at 0xFFFF; the identification register holds what the host
// wrote until it writes the chip's value, then answers the chip's word. A camera whose
// identity is flipped answers neither the identity nor 0x9928 in the low half alone.
TEST_F(SimCcdBCameraTest, ThirtyTwoBitCamerasAnswerTheirIdentityAndIdentification) {
  for (const Identification& c : kIdentifications) {
    SCOPED_TRACE(c.key);
    const std::string first = "SIM-" + std::string(c.key);
    ASSERT_NO_FATAL_FAILURE(Open(first));
    EXPECT_EQ(Read32(0xFFFF), 0x00009928u);
    Write32(c.reg, 0x123);
    EXPECT_EQ(Read32(c.reg), 0x123u) << "another value is no identification";
    Write32(c.reg, c.written);
    EXPECT_EQ(Read32(c.reg), c.answer);
    Write32(c.reg, c.written);  // every start writes it again
    EXPECT_EQ(Read32(c.reg), c.answer);
    if (c.other != 0) {
      ASSERT_NO_FATAL_FAILURE(Open(first + "-ID" + Hex(c.other & 0xFFFF)));
      Write32(c.reg, c.written);
      EXPECT_EQ(Read32(c.reg), c.other);
      EXPECT_EQ(cam->profile().product_id, CcdBProfile(first)->product_id);
    }
    std::vector<Responder> storage;
    ASSERT_NO_FATAL_FAILURE(Open(FlippedIdentity(*CcdBProfile(first), storage)));
    const uint32_t flipped = Read32(0xFFFF);
    EXPECT_NE(flipped, 0x00009928u);
    EXPECT_NE(flipped & 0xFFFF, 0x9928u);
  }
}

// 13B7 answers its 16-bit identity 0x695A at 0xFF00, the status byte and its version
// word; flipped, it answers another identity.
TEST_F(SimCcdBCameraTest, SixteenBitCameraAnswersItsIdentityStatusAndVersion) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M13B7"));
  EXPECT_EQ(Read16(0xFF00), 0x695A);
  uint8_t status = 0;
  ASSERT_EQ(In(kStatusRequest, 0, 0, &status, 1), 0u);
  EXPECT_EQ(status, 0x40);
  EXPECT_EQ(Read16(0xFE00), 0x0210);
  std::vector<Responder> storage;
  ASSERT_NO_FATAL_FAILURE(Open(FlippedIdentity(*CcdBProfile("SIM-M13B7"), storage)));
  EXPECT_NE(Read16(0xFF00), 0x695A);
}

// Version words: 103A and 1039 by the 16-bit register 0xFEFF, the others at 0xFFF0
// (1012 on the FPGA whose exposure counts in whole lines); the thermometer at 0x6000 in
// signed tenths on the boards that have one, read after the host primed it with zeros.
TEST_F(SimCcdBCameraTest, VersionAndTemperatureRegisters) {
  struct Case {
    const char* model;
    bool sixteen_bit_version;
    uint16_t version;
    bool thermometer;
  };
  for (const Case c : {Case{"SIM-M103A", true, 0x0102, true}, Case{"SIM-M1039-USB2", true, 0x0102, true},
                       Case{"SIM-M1012", false, 0x0500, true}, Case{"SIM-M11D4", false, 0x0103, true},
                       Case{"SIM-M1083", false, 0x0103, false}, Case{"SIM-M2106", false, 0x0103, false}}) {
    SCOPED_TRACE(c.model);
    ASSERT_NO_FATAL_FAILURE(Open(c.model));
    EXPECT_EQ(c.sixteen_bit_version ? Read16(0xFEFF) : Read32(0xFFF0), c.version);
    cam->SetTemperatureEighths(-160);  // -20.0 degrees
    Write32(0x6000, 0);
    Write32(0x6000, 0);
    const uint32_t t = Read32(0x6000);
    if (c.thermometer) {
      EXPECT_EQ(int16_t(t & 0xFFFF), -200);
    } else {
      EXPECT_EQ(t, 0u) << "no thermometer: a plain register";
    }
  }
}

// 0x1500 = 0 holds the frames, 0xFFFF runs them, n lets n go; frames are the window's
// pixel bytes (two a sample with 0x5000 = 1) and 4 bytes more. The USB 2 twin streams the
// same.
TEST_F(SimCcdBCameraTest, FrameRegisterHoldsRunsAndCountsFrames) {
  struct Case {
    const char* model;
    uint32_t width, height;
  };
  for (const Case c : {Case{"SIM-M101A", 1360, 1024}, Case{"SIM-M1015-USB2", 1938, 1460}}) {
    SCOPED_TRACE(c.model);
    ASSERT_NO_FATAL_FAILURE(Open(c.model));
    Write32(0x1300, c.width);  // the window table, as every start writes it
    Write32(0x1400, c.height);
    EXPECT_FALSE(FrameComes()) << "nothing before the frame register";
    Write32(0x1500, 0xFFFF);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Frame().size(), c.width * c.height + 4) << i;
    Write32(0x1500, 0);
    EXPECT_FALSE(FrameComes()) << "held";
    Write32(0x1500, 2);
    EXPECT_EQ(Frame().size(), c.width * c.height + 4);
    EXPECT_EQ(Frame().size(), c.width * c.height + 4);
    EXPECT_FALSE(FrameComes()) << "two frames and no more";
    Write32(0x5000, 1);
    Write32(0x1500, 1);
    EXPECT_EQ(Frame().size(), 2 * c.width * c.height + 4);
  }
}

// The window table's width and height (0x1300, 0x1400, in pixels) set the frame: 1016's
// second window is 1610 x 1212.
TEST_F(SimCcdBCameraTest, WindowRegistersSetTheFrameSize) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M1016"));
  Write32(0x1300, 1610);
  Write32(0x1400, 1212);
  Write32(0x1500, 0xFFFF);
  EXPECT_EQ(Frame().size(), 1610u * 1212 + 4);
}

// 101C's PWM registers keep their 32-bit values.
TEST_F(SimCcdBCameraTest, PwmRegistersArePlainRegisters) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M101C"));
  const std::pair<uint16_t, uint32_t> writes[] = {
      {0x2A01, 100000}, {0x2B01, 50000}, {0x2A02, 100000000}, {0x2B02, 50000000}};
  for (const auto& [reg, value] : writes) Write32(reg, value);
  for (const auto& [reg, value] : writes) {
    EXPECT_EQ(Read32(reg), value) << std::hex << reg;
    EXPECT_EQ(cam->Register(Space::kCcd32, reg), value);
  }
}

// 13B7: the stream enable and the run register 0x0100 start its frames (held while 0);
// its window (0x0800 / 0x0900 in pixels) and depth (0x0200) set them; each frame ends in
// the 68-byte trailer with the frame counter at length - 20 and the time stamp, in ticks
// of 10 ns since the stream started, at length - 12.
TEST_F(SimCcdBCameraTest, CooledCameraStreamsWithItsTrailer) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M13B7"));
  EXPECT_FALSE(FrameComes());
  Pairs({{0xEC97, 1}, {0x0A00, 0}, {0x0B00, 0}, {0x0800, 1344}, {0x0900, 1100}});
  Pairs({{0x0200, 0}, {0x0100, 0xFFFF}, {0xEE00, 1}});
  const std::vector<uint8_t> a = Frame();
  const std::vector<uint8_t> b = Frame();
  ASSERT_EQ(a.size(), 1344u * 1100 + 68);
  ASSERT_EQ(b.size(), a.size());
  const auto le = [](const std::vector<uint8_t>& f, size_t at, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= uint64_t(f[at + i]) << (8 * i);
    return v;
  };
  EXPECT_EQ(le(b, b.size() - 20, 4), le(a, a.size() - 20, 4) + 1);
  // One frame period (1 s) apart: 100 000 000 ticks, 1 000 000 us once divided by 100.
  EXPECT_EQ((le(b, b.size() - 12, 8) - le(a, a.size() - 12, 8)) / 100, 1000000u);
  Write16(0x0100, 0);  // the stop
  EXPECT_FALSE(FrameComes());
  Pairs({{0x0200, 1}, {0x0100, 0xFFFF}, {0xEE00, 1}});
  EXPECT_EQ(Frame().size(), 2u * 1344 * 1100 + 68);
}

// 13B7 in trigger operation (0xEC00 = 1): frames wait for a software pulse on 0xEC0A while
// the trigger source is software (0xEC01 = 5) and each pulse lets the burst count (0xEC03)
// go; leaving it (0xEC00 = 0, the run register back at 0xFFFF) runs them again.
TEST_F(SimCcdBCameraTest, CooledCameraReleasesFramesByItsIoBlock) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M13B7"));
  Pairs({{0x0800, 672}, {0x0900, 550}});
  Pairs({{0x0200, 0}, {0x0100, 0xFFFF}, {0xEE00, 1}});
  ASSERT_FALSE(Frame().empty());
  // Entering: 0x0100 = 0, the flush, 0xEC00 = 1, 0x0100 = 1.
  Write16(0x0100, 0);
  Write16(0xB200, 1);
  Write16(0xB200, 0);
  Write16(0xEC00, 1);
  Write16(0x0100, 1);
  Write16(0xEC01, 5);
  EXPECT_FALSE(FrameComes()) << "waits for a trigger";
  Write16(0xEC03, 2);
  Pairs({{0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}});
  EXPECT_EQ(Frame().size(), 672u * 550 + 68);
  EXPECT_EQ(Frame().size(), 672u * 550 + 68);
  EXPECT_FALSE(FrameComes()) << "the burst count and no more";
  // Leaving.
  Write16(0xEC00, 0);
  Write16(0x0100, 0);
  Write16(0x0100, 0xFFFF);
  EXPECT_FALSE(Frame().empty());
}

// 13B7's cooler on the thermal model: switched on (0x4200 = 1) with a target (0x4300, two's
// complement tenths) and the fan running (0x4900) the sensor cools towards the target, its
// temperature at 0x4000 in signed tenths and the drive at 0x4600 above 0; off again it
// drifts back and the drive reads 0.
TEST_F(SimCcdBCameraTest, CooledCameraFollowsItsCoolerRegisters) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M13B7"));
  SensorPersonality* thermal = sim.Personality(*cam);
  ASSERT_NE(thermal, nullptr);
  thermal->SetSensorTemperature(20.0);
  EXPECT_EQ(int16_t(Read16(0x4000)), 200);
  Write16(0x4900, 0);  // the fan: any write starts it
  Write16(0x4300, uint16_t(-100));
  Write16(0x4200, 1);
  win::SleepMs(300000);
  const auto state = thermal->Thermal();
  EXPECT_TRUE(state.cooler_on);
  EXPECT_TRUE(state.fan_running);
  EXPECT_EQ(state.target_tenths, -100);
  const int16_t cold = int16_t(Read16(0x4000));
  EXPECT_LE(cold, -95);
  EXPECT_GE(cold, -100);
  EXPECT_GT(Read16(0x4600), 0);
  Write16(0x4200, 0);
  Write16(0x4A00, 0);
  Write16(0x4500, 0);
  win::SleepMs(300000);
  EXPECT_FALSE(thermal->Thermal().fan_running);
  EXPECT_GE(int16_t(Read16(0x4000)), 195);
  EXPECT_EQ(Read16(0x4600), 0);
}

// 13B7's EEPROM holds the AD offset record at 72: "$1A", the offset -5, "#2D".
TEST_F(SimCcdBCameraTest, CooledCameraKeepsItsAdOffsetRecord) {
  ASSERT_NO_FATAL_FAILURE(Open("SIM-M13B7"));
  uint8_t record[20] = {};
  ASSERT_EQ(In(kEepromRead, 72, 0, record, 20), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), 3), "$1A");
  EXPECT_EQ(int16_t(record[3] | record[4] << 8), -5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 5), 3), "#2D");
}

// The generated profiles: each row's first camera on USB 3 and its twin on USB 2 under
// the catalogue's ids, frames on pipe 1 at the row's size; the variants on USB 3 only.
TEST_F(SimCcdBCameraTest, ProfilesFollowTheirRows) {
  const FactsFolder folder = CcdBFacts();
  ASSERT_EQ(folder.facts.size(), 23u);
  EXPECT_EQ(folder.profiles.size(), 46u + 6u);
  struct Ids {
    const char* key;
    uint16_t pid, twin;
    uint32_t width, height;
  };
  constexpr Ids kIds[] = {
      {"M103A", 0x103A, 0x104E, 2748, 2200}, {"M1039", 0x1039, 0x104D, 2748, 2200},
      {"M13B7", 0x13B7, 0x13B8, 2688, 2200}, {"M11D4", 0x11D4, 0x11D5, 1376, 1040},
      {"M101D", 0x101D, 0x1031, 3388, 2712}, {"M1022", 0x1022, 0x1036, 4248, 2836},
      {"M1021", 0x1021, 0x1035, 4248, 2836}, {"M1083", 0x1083, 0x1097, 1376, 1040},
      {"M1082", 0x1082, 0x1096, 1376, 1040}, {"M108C", 0x108C, 0x10A0, 3388, 2712},
      {"M1090", 0x1090, 0x10A4, 4248, 2836}, {"M101A", 0x101A, 0x102E, 1360, 1024},
      {"M101C", 0x101C, 0x1030, 1376, 1040}, {"M101B", 0x101B, 0x102F, 1376, 1040},
      {"M1016", 0x1016, 0x102A, 1938, 1460}, {"M1015", 0x1015, 0x1029, 1938, 1460},
      {"M1012", 0x1012, 0x1026, 2748, 2200}, {"M4020", 0x4020, 0x4021, 1360, 1024},
      {"M400A", 0x400A, 0x400B, 2748, 2200}, {"M1085", 0x1085, 0x1099, 1938, 1460},
      {"M4004", 0x4004, 0x4005, 1938, 1460}, {"M1089", 0x1089, 0x109D, 2748, 2200},
      {"M2106", 0x2106, 0x2107, 2748, 2200},
  };
  for (size_t i = 0; i < std::size(kIds); ++i) {
    const Ids& c = kIds[i];
    SCOPED_TRACE(c.key);
    EXPECT_EQ(folder.facts[i].key, c.key) << "in the order of the family labels";
    const Profile* first = CcdBProfile("SIM-" + std::string(c.key));
    const Profile* twin = CcdBProfile("SIM-" + std::string(c.key) + "-USB2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(first->product_id, c.pid);
    EXPECT_TRUE(first->usb3);
    EXPECT_EQ(twin->product_id, c.twin);
    EXPECT_FALSE(twin->usb3);
    for (const Profile* p : {first, twin}) {
      EXPECT_EQ(p->frame_endpoint, 0x81);
      EXPECT_EQ(p->base, SensorBase::kCcd);
      ASSERT_NE(p->frame, nullptr);
      EXPECT_EQ(p->frame->geometry.width, c.width);
      EXPECT_EQ(p->frame->geometry.height, c.height);
      EXPECT_EQ(p->frame->trailer.length, std::string(c.key) == "M13B7" ? 68u : 4u);
    }
    // The driven folders hold them: the catalogue's simulated cameras.
    EXPECT_EQ(FindProfile("SIM-" + std::string(c.key)), first);
  }
  for (const Profile& p : folder.profiles) {
    if (p.model.find("-ID") != std::string_view::npos) {
      EXPECT_TRUE(p.usb3) << p.model;
    }
  }
}

}  // namespace
}  // namespace camsim
