// The focus-motor cameras through the exported open and the camera object: the event
// thread's focus events on the 0x230B board that reads its motor's position (under a
// record that also carries device events), the frame-memory camera (Ua01, with both
// flags, but no position read) raising none, and Ua01's numbered motors through the
// "motor pos" option.
#include <gtest/gtest.h>

#include <vector>

#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_models.h"
#include "device/camera/testing/events_seen.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using camsim::ResponderKind;
using camsim::Space;

constexpr uint64_t kFocus = 1ULL << 37, kEvents = 1ULL << 42;
constexpr uint16_t kFocusPid = 0x7F37;  // the M136E record with device events, for this test only
constexpr uint32_t kOptionFocusPos = 36, kOptionEvents = 0x4000000, kOptionMotorNumber = 98,
                   kOptionMotorPos = 0x10000000;

// The motor's position register answers what was last put there: the test stands in for
// the motor arriving at its target. Taken before the profile's own answers.
constexpr camsim::Responder kMovingMotor = {Space::kRegister, 0xBE00, ResponderKind::kEcho};

struct FocusMotorCameraTest : DriverCameraFixture {
  void TearDown() override {
    if (camera != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera)));
    camera = nullptr;
    stream.reset();
    SetExtraModelsForTesting({});
    DriverCameraFixture::TearDown();
  }
  void Open(const camsim::Profile& p) {
    cam = &sim.Plug(p);
    stream = std::make_unique<camsim::FrameStream>(*cam);
    camera = static_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(sim.Path(*cam).c_str())));
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(dynamic_cast<Cam*>(static_cast<ICam*>(camera))->m_status.load(), S_OK);
  }
  HRESULT Start() {
    return camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &ostrel::testing::EventsSeen::OnEvent, nullptr, &events, nullptr, 0);
  }
  size_t PositionReads(size_t mark) const {
    size_t n = 0;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterRead))
      n += op.address == 0xBE00;
    return n;
  }
  // A heartbeat from the camera, seen through: the event thread has read the position
  // (a read is two requests) and gone back to its wait.
  void Heartbeat() {
    const size_t mark = cam->trace().Mark();
    cam->PushEvent({238});
    for (int i = 0; i < 5000 && PositionReads(mark) < 2; ++i) win::SleepMs(1);
    ASSERT_GE(PositionReads(mark), 2u) << "the event thread never read the position";
    win::SleepMs(5);
  }
  int32_t FocusPos() {
    int32_t value = -1;
    EXPECT_EQ(camera->get_Option(kOptionFocusPos, &value), S_OK);
    return value;
  }

  camsim::Profile profile;
  std::vector<camsim::Responder> answers;  // the profile keeps a view of them
  ModelRecord record;
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<camsim::FrameStream> stream;
  BaseImpl* camera = nullptr;
  ostrel::testing::EventsSeen events;
};

TEST_F(FocusMotorCameraTest, AMoveByAnotherCallerIsRaisedOnceWithTheNewPosition) {
  ASSERT_EQ(Models().FindByProductId(kFocusPid), nullptr);
  record = *Models().at(309);  // Ua18, M136E
  record.info.flag |= kEvents;
  ASSERT_EQ(record.info.flag & kFocus, kFocus);
  record.pid0 = kFocusPid;
  SetExtraModelsForTesting({&record, 1});
  profile = *camsim::FindProfile("SIM-M136E");
  profile.product_id = kFocusPid;
  answers = {kMovingMotor};
  answers.insert(answers.end(), profile.responders.begin(), profile.responders.end());
  profile.responders = answers;
  Open(profile);
  ASSERT_EQ(camera->put_Option(kOptionEvents, 1), S_OK);
  ASSERT_EQ(Start(), S_OK);

  Heartbeat();
  EXPECT_EQ(events.Count(OSTREL_EVENT_FOCUSPOS), 0u)
      << "the motor stands at 0, where the start found it";

  ASSERT_EQ(camera->put_Option(kOptionFocusPos, 100), S_OK);
  EXPECT_EQ(cam->Register(Space::kRegister, 0xBD00), 100u * 32);
  // The motor arrives.
  ASSERT_EQ(WriteRegister(dynamic_cast<CUsb*>(static_cast<ICam*>(camera)), 0xBE00, 100 * 32), S_OK);
  Heartbeat();
  EXPECT_EQ(events.Count(OSTREL_EVENT_FOCUSPOS), 1u);
  EXPECT_EQ(FocusPos(), 100);
  Heartbeat();
  Heartbeat();
  EXPECT_EQ(events.Count(OSTREL_EVENT_FOCUSPOS), 1u) << "once per move";
  EXPECT_EQ(events.DeviceEvents(), 0u) << "a focus model's heartbeats raise nothing of their own";
  EXPECT_EQ(camera->Stop(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_F(FocusMotorCameraTest, TheFrameMemoryCameraReadsNoPositionAndRaisesNothing) {
  const ModelRecord* ua01 = Models().at(275);  // M14FB
  ASSERT_EQ(ua01->info.flag & (kFocus | kEvents), kFocus | kEvents);
  Open(*camsim::FindProfile("SIM-M14FB"));
  ASSERT_EQ(camera->put_Option(kOptionEvents, 1), S_OK);
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(camera->put_Option(kOptionFocusPos, 5), S_OK);  // a step: pulses only
  int32_t value = -1;
  EXPECT_EQ(camera->get_Option(kOptionFocusPos, &value), E_NOTIMPL);
  for (int i = 0; i < 3; ++i) cam->PushEvent({238});
  win::SleepMs(50);
  EXPECT_EQ(events.Count(OSTREL_EVENT_FOCUSPOS), 0u);
  EXPECT_EQ(events.DeviceEvents(), 0u);
  EXPECT_EQ(camera->Stop(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The option hands the motor index with the position: motor 2 of 3 goes to 100 in one
// bulk write of the index and the position; an index past the table moves nothing.
TEST_F(FocusMotorCameraTest, TheMotorOptionMovesTheMotorItNames) {
  Open(*camsim::FindProfile("SIM-M14FB"));
  ASSERT_EQ(camera->put_Option(kOptionMotorNumber, 3), S_OK);
  EXPECT_EQ(cam->Register(Space::kRegister, 0xCD00), 3u);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(camera->put_Option(kOptionMotorPos + 2, 100), S_OK);
  std::vector<std::pair<uint32_t, uint32_t>> writes;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
    writes.emplace_back(op.address, op.value);
  EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, uint32_t>>{{0xCE00, 2}, {0xCF00, 100}}));
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kBulkListBegin), 1u);
  int32_t value = 0;
  ASSERT_EQ(camera->get_Option(kOptionMotorPos + 2, &value), S_OK);
  EXPECT_EQ(value, 100);
  ASSERT_EQ(camera->put_Option(kOptionMotorPos + 0, 7), S_OK);
  EXPECT_EQ(cam->Register(Space::kRegister, 0xCE00), 0u);
  EXPECT_EQ(cam->Register(Space::kRegister, 0xCF00), 7u);

  const size_t refused = cam->trace().Mark();
  EXPECT_EQ(camera->put_Option(kOptionMotorPos + 3, 100), E_INVALIDARG);
  EXPECT_EQ(cam->trace().CountSince(refused, OpKind::kRegisterWrite), 0u);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
