// The simulated CCD cameras of the CCcd base: what starts and holds their frames, the
// front end's form they answer, and the frames they send in each readout: row after row,
// interlaced fields in one run or in runs of their own, deep samples, and the 816-wide
// readout of every third line. Frames are read from the wire as the host reads them, in
// transfers of the record's block size, and checked against the pattern placed by the
// readout's rules, not by the simulator's own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camsim/model_facts.h"
#include "camsim/sim_test_support.h"
#include "usb/protocol_constants.h"

namespace camsim {
namespace {

constexpr uint8_t kLegacyStepRequest = 0x01;
constexpr uint8_t kFrontEndRequest = 0x08;
constexpr uint8_t kFpgaRequest = 0x0D;
constexpr uint8_t kFormRequest = 0x10;

// The camera of `key` among the CCcd rows.
const Profile* CcdProfile(std::string_view key) {
  const std::string name = "SIM-" + std::string(key);
  for (const Profile& p : CcdAFacts().profiles) {
    if (p.model == name) return &p;
  }
  return nullptr;
}

class SimCcdCameraTest : public SimulatorTest {
 protected:
  void TearDown() override {
    device.reset();
    SimulatorTest::TearDown();
  }
  // Plugs `key`'s camera streaming as a plugged-in camera does (the size and depth it is
  // programmed for, no moving bar) and opens it.
  void Open(std::string_view key) {
    const Profile* profile = CcdProfile(key);
    ASSERT_NE(profile, nullptr) << key;
    Open(*profile);
  }
  void Open(const Profile& profile) {
    cam = &sim.Plug(profile, Frames::kLiveStatic);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  }
  void Out(uint8_t request, uint16_t value, uint16_t index, uint8_t* data = nullptr, uint32_t length = 0) {
    const usb::ControlSetup setup{usb::kVendorOut, request, value, index};
    ASSERT_EQ(device->ControlTransfer(setup, data, length, nullptr), 0u);
  }
  void Fpga(uint16_t reg, uint16_t value) { Out(kFpgaRequest, value, reg); }
  // The packed front-end write: register and value in five bytes masked by the token's key.
  void FrontEndPacked(uint16_t reg, uint32_t value) {
    uint8_t b[5] = {uint8_t(reg), uint8_t(((value & 0xF) << 4) | ((reg >> 8) & 0xF)), uint8_t(value >> 4),
                    uint8_t(value >> 12), uint8_t(value >> 20)};
    for (uint8_t& byte : b) byte ^= usb::protocol::AfeKeyByte(cam->Token());
    Out(kFrontEndRequest, 0, 0, b, 5);
  }
  // The older front-end write: value bits 8-23 in the value field, the register and value
  // bits 0-7 in the index, both scrambled.
  void FrontEndLegacy(uint8_t reg, uint32_t value) {
    const uint16_t key = usb::protocol::RequestKey(cam->Token());
    Out(kFrontEndRequest, uint16_t(uint16_t(value >> 8) ^ key), uint16_t(uint16_t(reg << 8 | (value & 0xFF)) ^ key));
  }
  void StepThree() { Out(kLegacyStepRequest, 3, 15); }

  struct Transfer {
    uint32_t error = 0;
    std::vector<uint8_t> bytes;
  };
  // One transfer from the frame pipe, read as the host's synchronous read does.
  Transfer Read(uint32_t length, uint32_t timeout_ms = 5000) {
    const uint8_t pipe = cam->profile().frame_endpoint;
    Transfer t;
    t.error = device->SetPipePolicy(pipe, usb::PipePolicy::kTransferTimeout, timeout_ms);
    if (t.error != 0) return t;
    t.bytes.resize(length);
    uint32_t done = 0;
    t.error = device->ReadPipe(pipe, t.bytes.data(), length, nullptr, &done);
    t.bytes.resize(done);
    return t;
  }
  // Reads `runs` runs of transfers of `length`, each ended by a short (or empty)
  // transfer: their sizes, and the bytes appended to `bytes`.
  std::vector<size_t> ReadRuns(uint32_t length, size_t runs, std::vector<uint8_t>* bytes = nullptr) {
    std::vector<size_t> sizes;
    while (runs > 0) {
      const Transfer t = Read(length);
      if (t.error != 0) {
        ADD_FAILURE() << "transfer " << sizes.size() << ": error " << t.error;
        return sizes;
      }
      sizes.push_back(t.bytes.size());
      if (bytes != nullptr) bytes->insert(bytes->end(), t.bytes.begin(), t.bytes.end());
      if (t.bytes.size() < length) --runs;
    }
    return sizes;
  }
  bool FrameComes(uint32_t length) { return Read(length, 2000).error == 0; }

  SimCamera* cam = nullptr;
  std::unique_ptr<usb::Device> device;  // closed before the streams go
};

bool IsDark(uint8_t b) { return b == 0; }

// The transfers of a run of `bytes` read in blocks of `block`: whole blocks, then the rest
// and `extra` bytes more.
std::vector<size_t> TransferRun(size_t bytes, size_t block, size_t extra = 0) {
  std::vector<size_t> sizes(bytes / block, block);
  sizes.push_back(bytes % block + extra);
  return sizes;
}

TEST_F(SimCcdCameraTest, RequestTenAnswersTheFormOfTheFrontEnd) {
  struct Case {
    const char* key;
    uint8_t form;
  };
  // A board with both front-end forms answers 1; the older boards (also 8142's, whose
  // camera never asks) answer 0.
  for (const Case c : {Case{"M8141", 1}, Case{"M8311", 1}, Case{"M9520", 1}, Case{"M8142", 0}, Case{"M8306", 0}}) {
    SCOPED_TRACE(c.key);
    Open(c.key);
    uint8_t answer = 0xEE;
    const usb::ControlSetup setup{usb::kVendorIn, kFormRequest, 0, 0};
    uint32_t done = 0;
    ASSERT_EQ(device->ControlTransfer(setup, &answer, 1, &done), 0u);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(answer, c.form);
    device.reset();
  }
}

// Both front-end forms reach the front end's registers with their whole values: the
// packed form's 28 bits and the older form's 24.
TEST_F(SimCcdCameraTest, FrontEndWritesKeepTheirWholeValues) {
  Open(*FindProfile("SIMCCD"));
  FrontEndPacked(0x534, 0x3FFE000 + 1445);
  FrontEndPacked(0xABC, 0xFFFFFFF);
  FrontEndLegacy(0x62, 0xC7C003);
  EXPECT_EQ(cam->Register(Space::kAfe, 0x534), 0x3FFE000u + 1445);
  EXPECT_EQ(cam->Register(Space::kAfe, 0xABC), 0xFFFFFFFu);
  EXPECT_EQ(cam->Register(Space::kAfe, 0x62), 0xC7C003u);
}

// The legacy step 3 starts the frames; a board with FPGA timing reads out only while
// register 8 holds a run value, and writing 0 stops the readout again.
TEST_F(SimCcdCameraTest, StepThreeStartsTheFramesWhileTheRunRegisterAllows) {
  constexpr uint32_t kBlock = 262144;
  Open("M8142");  // no FPGA timing
  EXPECT_FALSE(FrameComes(kBlock)) << "before step 3";
  StepThree();
  EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(1360 * 1024, kBlock));
  device.reset();

  Open("M8306");
  StepThree();
  EXPECT_FALSE(FrameComes(kBlock)) << "register 8 still 0";
  Fpga(8, 1);
  EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(640 * 480, kBlock));
  Fpga(8, 0);
  EXPECT_FALSE(FrameComes(kBlock)) << "timing being loaded";
  Fpga(8, 2);
  EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(640 * 480, kBlock));
  Out(0x88, 0, 0);  // the close stops the frames
  EXPECT_FALSE(FrameComes(kBlock));
}

// The FPGA's trigger register (13 on 814D) holds the frames at 0, lets them run at
// 0xFFFF and lets N go for N.
TEST_F(SimCcdCameraTest, TheTriggerRegisterHoldsRunsAndCountsFrames) {
  struct Case {
    const char* key;
    uint16_t reg;
    uint16_t other;  // a register of the same board that releases nothing
    size_t frame_bytes;
  };
  for (const Case c : {Case{"M8307", 10, 13, 640 * 480}, Case{"M814D", 13, 10, 1360 * 1024 * 2}}) {
    SCOPED_TRACE(c.key);
    constexpr uint32_t kBlock = 262144;
    Open(c.key);
    Fpga(12, 1);  // 814D is deep: two bytes a sample
    Fpga(8, 1);
    StepThree();
    EXPECT_FALSE(FrameComes(kBlock)) << "held before any release";
    Fpga(c.other, 0xFFFF);
    EXPECT_FALSE(FrameComes(kBlock)) << "the other register";
    Fpga(c.reg, 0xFFFF);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(c.frame_bytes, kBlock)) << i;
    Fpga(c.reg, 0);
    EXPECT_FALSE(FrameComes(kBlock)) << "held";
    Fpga(c.reg, 2);
    EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(c.frame_bytes, kBlock));
    EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(c.frame_bytes, kBlock));
    EXPECT_FALSE(FrameComes(kBlock)) << "two frames and no more";
    device.reset();
  }
}

// FPGA register 12 = 1 doubles every sample on the deep boards; 805A's deep rows are 1496
// bytes in its interlaced order.
TEST_F(SimCcdCameraTest, RegisterTwelveSendsTwoBytesASampleOnTheDeepBoards) {
  struct Case {
    const char* key;
    size_t pixels;
    uint32_t block;
  };
  for (const Case c : {Case{"M8309", 640 * 480, 262144}, Case{"M830A", 640 * 480, 262144},
                       Case{"M805A", 430848, 95744}, Case{"M814D", 1360 * 1024, 262144}}) {
    SCOPED_TRACE(c.key);
    Open(c.key);
    Fpga(8, 1);
    Fpga(10, 0xFFFF);
    Fpga(13, 0xFFFF);
    StepThree();
    EXPECT_EQ(ReadRuns(c.block, 1), TransferRun(c.pixels, c.block));
    Fpga(12, 1);  // from the next frame on
    EXPECT_EQ(ReadRuns(c.block, 1), TransferRun(2 * c.pixels, c.block));
    Fpga(12, 0);
    EXPECT_EQ(ReadRuns(c.block, 1), TransferRun(c.pixels, c.block));
    device.reset();
  }
}

// The picture placed back from interlaced fields read in one run: field f of n carries
// rows f, f + n, ..., the fields in the order `first`, `first` + 1, ... (mod n).
std::vector<uint8_t> Deinterlaced(const std::vector<uint8_t>& wire, size_t row_bytes, uint32_t fields,
                                  uint32_t first) {
  std::vector<uint8_t> picture(wire.size());
  const size_t rows = wire.size() / row_bytes;
  size_t at = 0;
  for (uint32_t k = 0; k < fields; ++k) {
    for (size_t y = (first + k) % fields; y < rows; y += fields, at += row_bytes) {
      std::copy_n(wire.begin() + at, row_bytes, picture.begin() + y * row_bytes);
    }
  }
  return picture;
}

TEST_F(SimCcdCameraTest, InterlacedBoardsSendTheirFieldsInOneRun) {
  struct Case {
    const char* key;
    uint32_t width, height, fields, first, block;
    size_t frame_bytes;  // what the frame read counts on
  };
  for (const Case c : {Case{"M804D", 748, 578, 2, 1, 95744, 432344}, Case{"M804B", 748, 576, 2, 1, 95744, 430848},
                       Case{"M8045", 748, 578, 2, 1, 95744, 432344}, Case{"M8316", 2048, 1536, 2, 1, 524288, 0},
                       Case{"M8506", 2560, 1920, 2, 1, 327680, 0}, Case{"M8516", 2592, 1944, 3, 2, 331776, 0}}) {
    SCOPED_TRACE(c.key);
    Open(c.key);
    Fpga(8, 1);
    Fpga(10, 0xFFFF);
    StepThree();
    std::vector<uint8_t> wire;
    const size_t bytes = size_t(c.width) * c.height;
    if (c.frame_bytes != 0) {
      EXPECT_EQ(bytes, c.frame_bytes);
    }
    EXPECT_EQ(ReadRuns(c.block, 1, &wire), TransferRun(bytes, c.block));
    ASSERT_EQ(wire.size(), bytes);
    const FrameGeometry geometry{c.width, c.height, PixelEncoding::kRaw8, 8};
    // A live camera shows the test chart (read through the default mosaic: no model
    // records here).
    const std::vector<uint8_t> pattern = EncodeChart(geometry, ChartLayout{}, 0);
    EXPECT_TRUE(Deinterlaced(wire, c.width, c.fields, c.first) == pattern);
    // The first field starts with the picture's row `first`, each of its rows `fields`
    // picture rows on: seen in the chart's horizontal lines, which alternate row by row.
    const size_t r = size_t(c.height) * 2 / 5 / c.fields;
    EXPECT_TRUE(std::equal(wire.begin() + r * c.width, wire.begin() + (r + 1) * c.width,
                           pattern.begin() + (c.first + r * c.fields) * c.width));
    device.reset();
  }
}

// 8311, 8500 and 8510 send each field as a run of its own: (lines per frame x width /
// fields) bytes, the k-th field k bytes more, each after its lines without picture; the
// rows of a field advance by the field count from its start row.
TEST_F(SimCcdCameraTest, SkippingBoardsSendEachFieldAsARunOfItsOwn) {
  struct Case {
    const char* key;
    uint32_t width, height, rows, lines_per_frame, fields, block, lead_bytes;
    uint32_t start_rows[3];
  };
  for (const Case c : {Case{"M8311", 2048, 1536, 1536, 1618, 2, 524288, 41 * 2048, {0, 1}},
                       Case{"M8500", 2560, 1920, 2560, 2612, 2, 327680, 66560, {0, 1}},
                       Case{"M8510", 2592, 1944, 1944, 2010, 3, 331776, 57024, {1, 2, 0}}}) {
    SCOPED_TRACE(c.key);
    Open(c.key);
    StepThree();
    const size_t field_bytes = size_t(c.lines_per_frame) * c.width / c.fields;
    std::vector<std::vector<uint8_t>> bytes(c.fields);
    for (uint32_t k = 0; k < c.fields; ++k) {
      EXPECT_EQ(ReadRuns(c.block, 1, &bytes[k]), TransferRun(field_bytes, c.block, k)) << "field " << k;
    }
    // Lead bytes and rows past the picture are dark; the picture's rows sit where the
    // field's rows fall.
    const FrameGeometry geometry{c.width, c.height, PixelEncoding::kRaw8, 8};
    const std::vector<uint8_t> pattern = EncodeChart(geometry, ChartLayout{}, 0);
    std::vector<uint8_t> picture(pattern.size(), 0xEE);
    for (uint32_t k = 0; k < c.fields; ++k) {
      ASSERT_EQ(bytes[k].size(), field_bytes + k);
      const auto& run = bytes[k];
      EXPECT_TRUE(std::all_of(run.begin(), run.begin() + c.lead_bytes, IsDark));
      size_t at = c.lead_bytes;
      for (uint32_t y = c.start_rows[k]; y < c.rows; y += c.fields, at += c.width) {
        if (y < c.height) {
          std::copy_n(run.begin() + at, c.width, picture.begin() + size_t(y) * c.width);
        } else {
          EXPECT_TRUE(std::all_of(run.begin() + at, run.begin() + at + c.width, IsDark));
        }
      }
      EXPECT_EQ(at + k, run.size()) << "k bytes after the field's rows";
    }
    EXPECT_TRUE(picture == pattern);
    device.reset();
  }
}

// A field whose bytes fill whole transfers is closed by an empty one, as a frame is; the
// next field's run, a byte longer, ends in a one-byte transfer.
TEST_F(SimCcdCameraTest, AFieldEndingOnAFullTransferIsClosedByAnEmptyOne) {
  Open("M8311");
  StepThree();
  const uint32_t field_bytes = 1618 * 2048 / 2;
  const uint32_t block = field_bytes / 4;
  ASSERT_EQ(block % 512, 0u);
  std::vector<uint8_t> frame;
  EXPECT_EQ(ReadRuns(block, 2, &frame),
            (std::vector<size_t>{block, block, block, block, 0, block, block, block, block, 1}));
  EXPECT_EQ(frame, sim.Stream(*cam)->ExpectedFrame(0, 0, 0));
  EXPECT_EQ(frame.size(), sim.Stream(*cam)->FrameBytes());
}

// In the 816-wide readout the boards send 2625 lines of 816 bytes; line 271 + 3 i carries
// the small picture's row i, every other line is dark. Otherwise the full 2448 x 2040.
TEST_F(SimCcdCameraTest, TheSmallReadoutSendsEveryThirdLineOf2625) {
  struct Case {
    const char* key;
    bool by_front_end;  // 0x90 = 5 in the front end, else FPGA register 4 = 191
  };
  for (const Case c : {Case{"M9520", true}, Case{"M8520", true}, Case{"M8527", false}, Case{"M8526", false}}) {
    SCOPED_TRACE(c.key);
    constexpr uint32_t kBlock = 262144;
    Open(c.key);
    Fpga(8, 1);
    StepThree();
    EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(2448 * 2040, kBlock));
    if (c.by_front_end) {
      FrontEndPacked(0x90, 5);
    } else {
      Fpga(4, 191);
    }
    std::vector<uint8_t> wire;
    EXPECT_EQ(ReadRuns(kBlock, 1, &wire), TransferRun(2142000, kBlock));
    ASSERT_EQ(wire.size(), 2625u * 816);
    const std::vector<uint8_t> small = EncodeChart({816, 680, PixelEncoding::kRaw8, 8}, ChartLayout{}, 0);
    std::vector<bool> used(2625, false);
    for (size_t i = 0; i < 680; ++i) {
      const size_t line = 271 + 3 * i;
      used[line] = true;
      EXPECT_TRUE(std::equal(small.begin() + i * 816, small.begin() + (i + 1) * 816, wire.begin() + line * 816))
          << "row " << i;
    }
    for (size_t line = 0; line < 2625; ++line) {
      if (used[line]) continue;
      EXPECT_TRUE(std::all_of(wire.begin() + line * 816, wire.begin() + (line + 1) * 816, IsDark)) << "line " << line;
    }
    if (c.by_front_end) {
      FrontEndPacked(0x90, 3);
    } else {
      Fpga(4, 20);
    }
    EXPECT_EQ(ReadRuns(kBlock, 1), TransferRun(2448 * 2040, kBlock));
    device.reset();
  }
}

// Every row streams once started as its driver starts it (FPGA timing run, frames
// released, legacy step 3): its frame in as many runs as its readout has, on pipe 2.
TEST_F(SimCcdCameraTest, EveryRowStreamsOnPipeTwoOnceStarted) {
  constexpr uint32_t kBlock = 262144;
  const FactsFolder folder = CcdAFacts();
  ASSERT_EQ(folder.facts.size(), 42u);
  for (const ModelFacts& f : folder.facts) {
    SCOPED_TRACE(std::string(f.key));
    Open(f.key);
    EXPECT_EQ(cam->profile().frame_endpoint, 0x82);
    Fpga(8, 1);
    Fpga(10, 0xFFFF);
    Fpga(13, 0xFFFF);
    StepThree();
    std::vector<uint8_t> frame;
    (void)ReadRuns(kBlock, f.fields.separate_runs ? f.fields.fields : 1, &frame);
    EXPECT_EQ(frame.size(), sim.Stream(*cam)->FrameBytes());
    device.reset();
  }
}

}  // namespace
}  // namespace camsim
