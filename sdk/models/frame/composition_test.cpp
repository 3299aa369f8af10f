// The composition of a driver with the camera object on every sensor base: the USB
// base's constants by base, deletion through each of the object's three views, a
// failed first open kept for the start, and the I/O link by composition.
#include <gtest/gtest.h>

#include <functional>

#include "base/plbase/plbase.h"
#include "camsim/op_trace.h"
#include "models/frame/testing/composition_fixture.h"
#include "models/frame/usb_constants.h"
#include "ostrel.h"

namespace ostrel::testing {
namespace {

// The only callback StartCamera hands over. It drops each event, since the tests judge a run by
// the counts and the camera's trace.
void IgnoreCameraEvent(unsigned, void*) {}

TEST(UsbConstantsOf, FollowTheSensorBase) {
  struct Case {
    SensorBase base;
    bool wide_ring;
    UsbConstants want;
  };
  // One row per base, except kC2630, which comes twice: the wide ring raises its transfer blocks
  // from 14 to 24 and must change nothing else.
  const Case cases[] = {
      {SensorBase::kSonyCmos, false, {1, 4, false, true}},
      {SensorBase::kCmos, false, {2, 4, false, false}},
      {SensorBase::kC2630, false, {1, 14, true, false}},
      {SensorBase::kC2630, true, {1, 24, true, false}},
      {SensorBase::kCcd, false, {2, 4, false, true}},
      {SensorBase::kSonyCcd, false, {1, 4, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.base));
    const UsbConstants got = UsbConstantsOf(c.base, c.wide_ring);
    EXPECT_EQ(got.endpoint, c.want.endpoint);
    EXPECT_EQ(got.transfer_blocks, c.want.transfer_blocks);
    EXPECT_EQ(got.framing, c.want.framing);
    EXPECT_EQ(got.legacy_init, c.want.legacy_init);
  }
}

struct CompositionTest : CompositionFixture {
  // The handle is an ICam pointer in disguise, so it is first turned back into ICam and only then
  // cast down, which lets the compiler adjust the address. Reinterpreting it straight as BaseImpl
  // would skip that adjustment. A null handle stays null through both casts, so callers can test
  // the result.
  BaseImpl* OpenCamera(camsim::SimCamera& cam) {
    return static_cast<BaseImpl*>(reinterpret_cast<ICam*>(Ostrel_Open(sim.Path(cam).c_str())));
  }
  // Opened through the open road with the counts starting from zero.
  BaseImpl* CountedOpen(camsim::SimCamera& cam) {
    Counts() = {};
    return OpenCamera(cam);
  }
};

TEST_F(CompositionTest, DeletingThroughAnyViewDestroysTheWholeObjectOnce) {
  struct View {
    const char* name;
    std::function<void(BaseImpl*)> destroy;
  };
  // The first two views are reached by a dynamic_cast from ICam, and deleting through them relies
  // on virtual destructors to run the rest of the object's destruction. If a cast answered null,
  // the delete would do nothing and the counts below would stay at 0, so the test would still
  // notice.
  const View views[] = {
      {"Cam", [](BaseImpl* object) { delete dynamic_cast<Cam*>(static_cast<ICam*>(object)); }},
      {"PlBase", [](BaseImpl* object) { delete dynamic_cast<PlBase*>(static_cast<ICam*>(object)); }},
      {"handle", [](BaseImpl* object) { object->DeleteObject(1); }},
  };
  for (const Composition& c : Compositions()) {
    for (const View& view : views) {
      SCOPED_TRACE(std::string(c.name) + " through " + view.name);
      camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
      // Reset for each view, not just each composition: the expected 1 is for a single object, and
      // a second view would otherwise read 2.
      Counts() = {};
      BaseImpl* object = c.make_counted(RecordOf(c), NewConfig(), sim.Path(cam));
      ASSERT_EQ(Counts().drivers_completed, 1);
      EXPECT_EQ(dynamic_cast<Cam*>(static_cast<ICam*>(object))->m_status.load(), S_OK);
      // The object is gone after this, so the checks below read only the shared counts.
      view.destroy(object);
      EXPECT_EQ(Counts().sensor_parts_destroyed, 1);
      EXPECT_EQ(Counts().handles_destroyed, 1);
      sim.Unplug(cam);
    }
  }
}

// The reverse of OpenCamera: up to ICam first, so that the handle carries the same address
// Ostrel_Open gave out.
void CloseCamera(BaseImpl* camera) { Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera))); }
HRESULT StartCamera(BaseImpl* camera) {
  return camera->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreCameraEvent, nullptr, nullptr,
                       nullptr, 0);
}

TEST_F(CompositionTest, EveryCompositionOpensStartsAndStopsThroughTheOpenRoad) {
  for (const Composition& c : Compositions()) {
    SCOPED_TRACE(c.name);
    camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
    BaseImpl* camera = CountedOpen(cam);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(StartCamera(camera), S_OK);
    EXPECT_EQ(Counts().starts, 1);
    CloseCamera(camera);
    // Nothing here stops the camera explicitly; closing a started camera has to stop it once and
    // then destroy it.
    EXPECT_EQ(Counts().stops, 1);
    EXPECT_EQ(Counts().sensor_parts_destroyed, 1);
    // Mark 0 takes in the whole trace, so the open and the close are covered as well as the start.
    EXPECT_EQ(cam.trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    sim.Unplug(cam);
  }
}

TEST_F(CompositionTest, AFailedFirstOpenIsAnsweredByStartWithoutTheModelsStartOrStop) {
  // Both spaces answer the same wrong value, so one table serves compositions that read their
  // identity from different places.
  constexpr camsim::Responder kWrongIdentity[] = {
      {camsim::Space::kRegister, 0xFF00, camsim::ResponderKind::kConstant, 0x1111},
      {camsim::Space::kFpga, 0xFFFF, camsim::ResponderKind::kConstant, 0x1111},
  };
  for (const Composition& c : Compositions()) {
    if (c.row->open->source == ChipSource::kNone) continue;  // nothing to answer wrongly
    SCOPED_TRACE(c.name);
    camsim::Profile profile = ProfileOf(c);
    profile.responders = kWrongIdentity;
    camsim::SimCamera& cam = sim.Plug(profile);
    Counts() = {};
    BaseImpl* camera = OpenCamera(cam);
    ASSERT_NE(camera, nullptr);  // the object exists; it keeps the open result
    EXPECT_EQ(dynamic_cast<Cam*>(static_cast<ICam*>(camera))->m_status.load(), E_GEN_FAILURE);
    // Taken after the open, so that register writes made by the open itself are not held against
    // the start.
    const size_t mark = cam.trace().Mark();
    EXPECT_EQ(StartCamera(camera), E_GEN_FAILURE);
    EXPECT_EQ(cam.trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
    CloseCamera(camera);
    EXPECT_EQ(Counts().starts, 0);
    // Closing must not call the model's stop either, because its start never ran.
    EXPECT_EQ(Counts().stops, 0);
    EXPECT_EQ(Counts().sensor_parts_destroyed, 1);
    sim.Unplug(cam);
  }
}

TEST_F(CompositionTest, ACameraGoneBeforeTheOpenIsKeptAsTheOpenResult) {
  const Composition& c = Compositions()[1];  // USB open only: nothing but the device to fail
  camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
  // The path is read while the camera is still plugged in; the object is then built on a path that
  // no longer leads to a device.
  const std::string path = sim.Path(cam);
  sim.Unplug(cam);
  BaseImpl* object = c.make_counted(RecordOf(c), NewConfig(), path);
  const HRESULT kept = dynamic_cast<Cam*>(static_cast<ICam*>(object))->m_status.load();
  EXPECT_TRUE(FAILED(kept));
  // The exact code is left open: what matters is that start repeats the kept failure unchanged.
  EXPECT_EQ(StartCamera(object), kept);
  object->Close();
  EXPECT_EQ(Counts().starts, 0);
  EXPECT_EQ(Counts().stops, 0);
  EXPECT_EQ(Counts().handles_destroyed, 1);
}

TEST_F(CompositionTest, IoControlReachesTheIoPartTheCompositionHas) {
  constexpr uint32_t kBurstCount = 18;  // a setting: CIoUsb writes it to 0xEC03
  for (const Composition& c : Compositions()) {
    SCOPED_TRACE(c.name);
    camsim::SimCamera& cam = sim.Plug(ProfileOf(c));
    BaseImpl* camera = CountedOpen(cam);
    ASSERT_NE(camera, nullptr);
    const size_t mark = cam.trace().Mark();
    // With the value 3, a kIoUsb composition must leave 3 in register 0xEC03, a kIo one must count
    // one call of its own without a register write, and the rest must refuse with E_NOTIMPL and
    // write nothing.
    const HRESULT hr = camera->IoControl(0, kBurstCount, 3, nullptr);
    switch (c.row->io) {
      case IoMixin::kIoUsb:
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(cam.Register(camsim::Space::kRegister, 0xEC03), 3u);
        break;
      case IoMixin::kIo:
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(Counts().own_io_calls, 1);
        EXPECT_EQ(cam.trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
        break;
      default:
        EXPECT_EQ(hr, E_NOTIMPL);
        EXPECT_EQ(cam.trace().CountSince(mark, camsim::OpKind::kRegisterWrite), 0u);
        break;
    }
    CloseCamera(camera);
    sim.Unplug(cam);
  }
}

}  // namespace
}  // namespace ostrel::testing
