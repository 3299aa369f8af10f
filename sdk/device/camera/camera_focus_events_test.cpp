// The focus position of a focus-motor model with device events: the start takes it from
// the pipeline part's focus-state record, and the event thread raises event 0x84 each
// time the driver's position read answers another value, in place of mapping the
// device's event types.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "base/plbase/plbase.h"
#include "device/camera/camera_models.h"
#include "device/camera/testing/camera_test_support.h"
#include "device/camera/testing/events_seen.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

constexpr uint64_t kFocus = 1ULL << 37, kEvents = 1ULL << 42;

// What the driver answers and how often it was asked; shared with the camera's threads.
struct FocusSettings {
  std::atomic<uint32_t> state_word{0};  // third word of the focus-state record
  std::atomic<int32_t> position{0};
  std::atomic<HRESULT> answer{S_OK};
  std::atomic<uint32_t> state_reads{0};
  std::atomic<uint32_t> position_reads{0};
};
FocusSettings& Focus() {
  static FocusSettings settings;
  return settings;
}

class FocusDriver : public TestPlbDriver {
 public:
  using TestPlbDriver::TestPlbDriver;
  void FillModelInfo(uint8_t* block28) override {
    ++Focus().state_reads;
    std::memset(block28, 0xEE, 28);  // the camera object must not rely on a zeroed record
    const uint32_t word = Focus().state_word.load();
    std::memcpy(block28 + 8, &word, sizeof word);
  }
  HRESULT GetFocusPos(int32_t* position) override {
    const HRESULT hr = Focus().answer.load();
    if (SUCCEEDED(hr)) *position = Focus().position.load();
    ++Focus().position_reads;
    return hr;
  }
};

ICam* FocusFactory(const char* camera_id, Implcfg* config, const ::ModelInfo* model) {
  return new ImplUsb<FocusDriver>(model, config, FindCameraRecord(model), config,
                                  std::string(camera_id));
}

class FocusEventsTest : public CameraSimTest {
 protected:
  void SetUp() override {
    PlbSettings() = TestPlbSettings{};
    Focus().state_word = 0;
    Focus().position = 0;
    Focus().answer = S_OK;
    Focus().state_reads = 0;
    Focus().position_reads = 0;
  }
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    CameraSimTest::TearDown();
  }
  void Open(uint64_t flags) {
    ModelRecord r = MakeTestPlbRecord(false, flags);
    r.factory = &FocusFactory;
    UseRecords({r});
    camera_ =
        dynamic_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(PlugStreaming().c_str())));
    ASSERT_NE(camera_, nullptr);
  }
  HRESULT Start() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &EventsSeen::OnEvent, nullptr, &events_, nullptr, 0);
  }
  // A heartbeat from the device, seen through: the event thread has asked for the
  // position and gone back to its read.
  void Heartbeat() {
    const uint32_t before = Focus().position_reads.load();
    cameras_.back()->PushEvent({238});
    for (int i = 0; i < 5000 && Focus().position_reads.load() == before; ++i) win::SleepMs(1);
    ASSERT_GT(Focus().position_reads.load(), before) << "the event thread never asked";
    win::SleepMs(5);
  }

  BaseImpl* camera_ = nullptr;
  EventsSeen events_;
};

// Models without both flags never read the record; with both, every start reads it.
TEST_F(FocusEventsTest, TheStartReadsTheFocusStateOnlyWithTheFocusAndEventFlags) {
  const struct {
    uint64_t flags;
    uint32_t reads_per_start;
  } cases[] = {{kFocus | kEvents, 1}, {kEvents, 0}, {kFocus, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << c.flags);
    Focus().state_reads = 0;
    Open(c.flags);
    for (int run = 0; run < 2; ++run) {
      ASSERT_EQ(Start(), S_OK);
      ASSERT_EQ(camera_->Stop(), S_OK);
    }
    EXPECT_EQ(Focus().state_reads.load(), 2 * c.reads_per_start);
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
  }
}

TEST_F(FocusEventsTest, AMoveIsRaisedOnceAgainstThePositionTheStartRead) {
  Open(kFocus | kEvents);
  ASSERT_EQ(camera_->put_Option(0x4000000, 1), S_OK);  // hardware events on
  Focus().state_word = 0xABCD0077;                     // the position is the low half
  Focus().position = 0x77;
  ASSERT_EQ(Start(), S_OK);

  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 0u)
      << "the motor stands where the start found it";

  Focus().position = 0x78;  // another caller moved it
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 1u);
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 1u) << "an unchanged position is no event";

  // A failed read is no move and keeps the last position.
  Focus().answer = E_FAIL;
  Focus().position = 0x79;
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 1u);
  Focus().answer = S_OK;
  Focus().position = 0x78;
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 1u);

  // Only the low 16 bits of the read count.
  Focus().position = 0x10078;
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 1u);

  // The heartbeats of a focus model are not mapped to their own events.
  EXPECT_EQ(events_.DeviceEvents(), 0u);
  ASSERT_EQ(camera_->Stop(), S_OK);

  // The next start takes the record's position again: 0x78 is now a move.
  Focus().state_word = 0x0050;
  ASSERT_EQ(Start(), S_OK);
  Heartbeat();
  EXPECT_EQ(events_.Count(OSTREL_EVENT_FOCUSPOS), 2u);
}

}  // namespace
}  // namespace ostrel::testing
