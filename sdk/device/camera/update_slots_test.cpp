// The update interface of a USB camera: each flash operation sends its one vendor
// request (seen in the simulator's trace). The simulated firmware has no flash
// requests: it refuses them, which shows how each operation answers a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camsim/op_trace.h"
#include "camsim/profile.h"
#include "camsim/sensor_personality.h"
#include "device/camera/testing/camera_test_support.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

// A test camera opened on a simulated one, with its update interface.
class UpdateFixture : public CameraSimTest {
 protected:
  void OpenUpdate(const std::string& path) {
    camera_ = Open(path);
    ASSERT_NE(camera_, nullptr);
    void* out = nullptr;
    ASSERT_EQ(camera_->QueryInterface(kIID_IUpdate, &out), S_OK);
    update_ = static_cast<IUpdate*>(out);
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }

  TestCamera* camera_ = nullptr;
  IUpdate* update_ = nullptr;
};

class UpdateSlotsTest : public UpdateFixture {
 protected:
  void SetUp() override {
    AllowUnknownRequests();
    OpenUpdate(PlugStreaming());
  }
  std::vector<camsim::Op> Refused(size_t mark) { return cameras_.back()->trace().Since(mark, camsim::OpKind::kUnknown); }
};

TEST_F(UpdateSlotsTest, EachOperationSendsItsRequest) {
  uint8_t page[256] = {};
  struct Case {
    const char* what;
    HRESULT (*run)(IUpdate*, uint8_t*);
    bool in;
    uint8_t request;
    uint16_t value, index;
    HRESULT answer;  // with the request refused
  };
  const Case cases[] = {
      {"write page", [](IUpdate* u, uint8_t* p) { return u->WriteFlashPage(0, p, 256, 0x12345); }, false, 0x31, 0,
       0x2345, 1},
      {"busy", [](IUpdate* u, uint8_t*) { return u->FlashBusy(255); }, true, 0x34, 0, 0, E_PENDING},
      {"select", [](IUpdate* u, uint8_t*) { return u->SelectFlash(1); }, false, 0x35, 0, 1, 1},
      {"reboot", [](IUpdate* u, uint8_t*) { return u->Reboot(); }, false, 0xFE, 0, 0, 1},
      {"read page", [](IUpdate* u, uint8_t* p) { return u->ReadFlashPage(0, p, 256, 7); }, true, 0x32, 0, 7, 0},
      {"erase", [](IUpdate* u, uint8_t*) { return u->Erase(0, 0x1F3); }, true, 0x33, 0, 0xF3, 1},
      {"firmware write", [](IUpdate* u, uint8_t* p) { return u->bFWWrite(100, p); }, false, 0x29, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const size_t mark = cameras_.back()->trace().Mark();
    const HRESULT hr = c.run(update_, page);
    const std::vector<camsim::Op> ops = Refused(mark);
    // One request (the USB part sends a refused request with data once more); a
    // refusal ends the operation, so no second chunk follows.
    ASSERT_FALSE(ops.empty()) << c.what;
    EXPECT_LE(ops.size(), 2u) << c.what;
    for (const camsim::Op& op : ops) {
      EXPECT_EQ(op.in, c.in) << c.what;
      EXPECT_EQ(op.request, c.request) << c.what;
      EXPECT_EQ(op.wire_value, c.value) << c.what;
      EXPECT_EQ(op.wire_index, c.index) << c.what;
    }
    if (c.answer == 1)
      EXPECT_TRUE(FAILED(hr)) << c.what << ": the refusal is the answer";
    else
      EXPECT_EQ(hr, c.answer) << c.what;
  }
}

TEST_F(UpdateSlotsTest, FirmwareReadMovesSixtyFourByteChunks) {
  // The simulated firmware answers request 0x28 (it shares the code with its
  // temperature read), so the whole loop runs.
  uint8_t buffer[100];
  const size_t mark = cameras_.back()->trace().Mark();
  EXPECT_EQ(update_->bFWRead(100, buffer), 100);
  std::vector<camsim::Op> chunks;
  for (const camsim::Op& op : cameras_.back()->trace().Since(mark))
    if (op.request == 0x28) chunks.push_back(op);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].wire_value, 0);
  EXPECT_EQ(chunks[0].length, 64u);
  EXPECT_EQ(chunks[1].wire_value, 64);
  EXPECT_EQ(chunks[1].length, 36u);
  EXPECT_EQ(chunks[1].wire_index, 0);
}

TEST_F(UpdateSlotsTest, OffsetsBeyondSixtyFourKibibytesKeepTheirHighBits) {
  std::vector<uint8_t> image(65536 + 100);
  const size_t mark = cameras_.back()->trace().Mark();
  EXPECT_EQ(update_->bFWRead(uint32_t(image.size()), image.data()), HRESULT(image.size()));
  std::vector<camsim::Op> chunks;
  for (const camsim::Op& op : cameras_.back()->trace().Since(mark))
    if (op.request == 0x28) chunks.push_back(op);
  ASSERT_EQ(chunks.size(), 1026u);
  EXPECT_EQ(chunks[1024].wire_value, 0);   // offset 65536
  EXPECT_EQ(chunks[1024].wire_index, 1);
  EXPECT_EQ(chunks[1025].wire_value, 64);  // offset 65600
  EXPECT_EQ(chunks[1025].wire_index, 1);
}

// The same operations on a simulated camera whose sensor carries a 256 KiB flash in
// two targets: what is written, read, erased and selected is what the flash holds.
class UpdateFlashTest : public UpdateFixture {
 protected:
  void SetUp() override {
    const camsim::Profile* profile = camsim::FindProfile("SIMUSB3");
    ASSERT_NE(profile, nullptr);
    ModelRecord record = MakeTestRecord();
    record.pid0 = profile->product_id;
    UseRecords({record});
    OpenUpdate(PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun, profile));
  }
  camsim::SensorPersonality& Flash() { return *sim.Personality(*cameras_.back()); }
  std::vector<uint8_t> At(uint32_t offset, size_t n) {
    const std::vector<uint8_t> all = Flash().Flash();
    return {all.begin() + offset, all.begin() + offset + std::ptrdiff_t(n)};
  }
};

TEST_F(UpdateFlashTest, PagesReachTheSelectedTargetAndReadBack) {
  constexpr uint32_t kTarget = 0x20000;  // each target is half of the flash
  std::vector<uint8_t> page(256);
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7 + 3);
  const struct {
    const char* name;
    uint32_t target, position;
  } cases[] = {{"first target, page 3", 0, 3}, {"second target, page 0x105", 1, 0x105}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SUCCEEDED(update_->SelectFlash(c.target)));
    // An erased block reads as 0xFF; programming only clears bits.
    ASSERT_TRUE(SUCCEEDED(update_->Erase(0, c.position * 256 / 0x10000)));
    ASSERT_TRUE(SUCCEEDED(update_->WriteFlashPage(0, page.data(), 256, c.position)));
    for (int i = 0; i < 50 && update_->FlashBusy(0) == E_PENDING; ++i) win::SleepMs(1);
    EXPECT_EQ(update_->FlashBusy(0), S_OK) << "the write finished";
    EXPECT_EQ(At(c.target * kTarget + c.position * 256, 256), page);
    std::vector<uint8_t> read(256, 0);
    EXPECT_EQ(update_->ReadFlashPage(0, read.data(), 256, c.position), 256);
    EXPECT_EQ(read, page);
    EXPECT_EQ(At(c.target * kTarget + (c.position + 1) * 256, 4), std::vector<uint8_t>(4, 0xFF))
        << "the next page stays erased";
  }
  const camsim::UpdateFlashState state = Flash().UpdateFlash();
  EXPECT_EQ(state.erases, 2u);
  EXPECT_EQ(state.pages_written, 2u);
  EXPECT_EQ(state.target, 1);
}

TEST_F(UpdateFlashTest, RefusedWritesAndAStuckBusyFlagAreReported) {
  std::vector<uint8_t> page(256, 0x5A);
  // Two refusals: the USB part sends a refused request once more.
  Flash().SetUpdateFaults(/*refuse_writes=*/2, /*corrupt_reads=*/0, /*stuck_busy=*/true);
  EXPECT_TRUE(FAILED(update_->WriteFlashPage(0, page.data(), 256, 0))) << "a stalled write is a failure";
  EXPECT_EQ(update_->FlashBusy(0), E_PENDING);
}

}  // namespace
}  // namespace ostrel::testing
