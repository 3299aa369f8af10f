// The video amplifier of a plain device: the per-quantity interface when the device
// hands one out (each property number reaching its own accessors), else the
// property-numbered interface; either is released when the amplifier ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_test_engine.h"
#include "vgrab/camera_control.h"
#include "video_amp.h"
#include "win/virtual_clock.h"

namespace kestrix::camera {
namespace {

// Records which quantity's accessor ran; every quantity answers its own number.
class FakeProcAmp final : public IVideoProcAmp {
 public:
  // Answers E_NOINTERFACE and clears the out pointer for whatever is asked, so the fake can only
  // be reached through the lookup.
  int32_t QueryInterface(const win::GUID&, void** out) override { return *out = nullptr, int32_t(0x80004002u); }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override { return --refs; }
// One expansion overrides the three accessors of a quantity, and #Name turns the token into log
// text, so put_Gain(42, 2) is logged as "put Gain 42 2". The answers are built from Number: Gain
// with 9 has the range -9 to 109, the default 9 and the value 1009. A call that lands on the wrong
// quantity therefore shows in the numbers as well as in the log.
#define FAKE_QUANTITY(Name, Number)                                                                     \
  int32_t getRange_##Name(int32_t* lo, int32_t* hi, int32_t* step, int32_t* def, int32_t* caps) override { \
    calls.push_back("range " #Name);                                                                     \
    *lo = -Number, *hi = 100 + Number, *step = 1, *def = Number, *caps = 2;                              \
    return 0;                                                                                            \
  }                                                                                                      \
  int32_t put_##Name(int32_t value, int32_t flags) override {                                           \
    calls.push_back("put " #Name " " + std::to_string(value) + " " + std::to_string(flags));            \
    return 0;                                                                                            \
  }                                                                                                      \
  int32_t get_##Name(int32_t* value, int32_t* flags) override {                                         \
    calls.push_back("get " #Name);                                                                       \
    *value = 1000 + Number, *flags = 2;                                                                  \
    return 0;                                                                                            \
  }
  // The second argument has to be the property number, because the test compares the default and
  // the value with it. The order of these lines is free, as an override takes its slot from the
  // base, but a quantity left out would keep the class abstract.
  FAKE_QUANTITY(BacklightCompensation, 8)
  FAKE_QUANTITY(Brightness, 0)
  FAKE_QUANTITY(ColorEnable, 6)
  FAKE_QUANTITY(Contrast, 1)
  FAKE_QUANTITY(Gamma, 5)
  FAKE_QUANTITY(Saturation, 3)
  FAKE_QUANTITY(Sharpness, 4)
  FAKE_QUANTITY(WhiteBalance, 7)
  FAKE_QUANTITY(Gain, 9)
  FAKE_QUANTITY(Hue, 2)
  FAKE_QUANTITY(DigitalMultiplier, 10)
  FAKE_QUANTITY(PowerlineFrequency, 13)
#undef FAKE_QUANTITY

  uint32_t refs = 1;  // the one the lookup hands out
  // Grows in call order over all quantities, so one comparison checks which accessors ran, in
  // which order and with which arguments.
  std::vector<std::string> calls;
};

TEST(VideoAmp, EachPropertyNumberReachesItsOwnAccessors) {
  struct Case {
    int32_t property;
    const char* name;
  };
  const Case cases[] = {{0, "Brightness"}, {1, "Contrast"},    {2, "Hue"},         {3, "Saturation"},
                        {4, "Sharpness"},  {5, "Gamma"},       {7, "WhiteBalance"}, {8, "BacklightCompensation"},
                        {9, "Gain"},       {13, "PowerlineFrequency"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake for each case starts with an empty log and one reference, so no case sees the
    // calls of the one before.
    FakeProcAmp fake;
    std::vector<bool> askedLegacy;
    {
      // The amplifier lives in an inner block so that its destructor has run before the reference
      // count is read. The fake and the list are declared outside because the lambda refers to
      // both.
      const VideoAmp amp([&](const win::GUID& iid) -> void* {
        // No AddRef here: the count the fake starts with is the reference handed over.
        if (iid == kIID_IVideoProcAmp) return &fake;
        askedLegacy.push_back(true);
        return nullptr;
      });
      ASSERT_TRUE(amp);
      EXPECT_TRUE(amp.PerQuantity());
      const auto range = amp.GetRange(c.property);
      ASSERT_TRUE(range);
      EXPECT_EQ(range->def, c.property);
      EXPECT_EQ(range->caps, 2);
      EXPECT_EQ(amp.Get(c.property)->value, 1000 + c.property);
      EXPECT_EQ(amp.Set(c.property, 42, 2), 0);
    }
    const std::string n = c.name;
    // Comparing the whole list also rules out extra calls. For property 9 it must be exactly
    // "range Gain", "get Gain", "put Gain 42 2".
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"range " + n, "get " + n, "put " + n + " 42 2"}));
    EXPECT_TRUE(askedLegacy.empty()) << "the per-quantity interface answered";
    EXPECT_EQ(fake.refs, 0u) << "released when the amplifier ends";
  }
}

TEST(VideoAmp, ANumberWithoutAccessorsFailsAndTouchesNothing) {
  FakeProcAmp fake;
  {
    const VideoAmp amp([&](const win::GUID& iid) -> void* { return iid == kIID_IVideoProcAmp ? &fake : nullptr; });
    // The numbers probe each kind of gap: below the first, the two between 10 and 13, the one just
    // past the last, and one far outside, which would overrun a table indexed without a check.
    for (int32_t property : {-1, 11, 12, 14, 1 << 30}) {
      EXPECT_FALSE(amp.GetRange(property)) << property;
      EXPECT_FALSE(amp.Get(property)) << property;
      EXPECT_EQ(amp.Set(property, 1, 2), vgrab::kPropertyUnsupported) << property;
    }
  }
  EXPECT_TRUE(fake.calls.empty());
  // The interface was taken although no property fitted, so its one reference must still be given
  // back.
  EXPECT_EQ(fake.refs, 0u);
}

TEST(VideoAmp, WithoutAnyAmplifierEveryCallFails) {
  // An empty std::function throws when it is called, so the constructor has to test the lookup
  // first. The second lookup can be called but finds nothing, and both must end in the same empty
  // amplifier.
  for (const VideoAmp::Lookup& lookup :
       {VideoAmp::Lookup(), VideoAmp::Lookup([](const win::GUID&) -> void* { return nullptr; })}) {
    const VideoAmp amp(lookup);
    EXPECT_FALSE(amp);
    EXPECT_FALSE(amp.GetRange(vgrab::kProcAmpPowerLine));
    EXPECT_FALSE(amp.Get(vgrab::kProcAmpPowerLine));
    EXPECT_LT(amp.Set(vgrab::kProcAmpPowerLine, 1, 2), 0);
  }
  // The engine constructor must give the same result when it is built on 0 in place of a device
  // handle.
  const VideoAmp none{EngineCalls(0)};
  EXPECT_FALSE(none);
}

// The engine's plain device hands out only the property-numbered interface: the
// amplifier falls back to it and drives the device's controls.
TEST(VideoAmp, APlainDeviceIsDrivenThroughThePropertyNumberedInterface) {
  win::VirtualClockScope clock;
  vgrab::testing::RecordingEventSink sink;
  // The clock and the sink are declared before the engine starts and so outlive it. The handle
  // belongs to the inner block and is gone before vgrab_fini runs.
  testing::StartEngine(sink);
  {
    const CaptureSource record{"simulated:uvc:64x48", "Simulated device", 3, 0, nullptr};
    vgrab::testing::Handle handle(vgrab_device(vgrab::testing::kFrameWindow, vgrab::testing::kView, 0, &record));
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(vgrab_start(handle.get(), 4, 3, 0), 0);
    const EngineCalls engine(uint64_t(reinterpret_cast<uintptr_t>(handle.get())));
    {
      const VideoAmp amp(engine);
      ASSERT_TRUE(amp);
      EXPECT_FALSE(amp.PerQuantity());
      const auto range = amp.GetRange(vgrab::kProcAmpGain);
      ASSERT_TRUE(range);
      EXPECT_EQ(range->maximum, 255);
      // Any HRESULT that is not negative counts as success, so the test does not insist on 0.
      EXPECT_GE(amp.Set(vgrab::kProcAmpGain, 77, vgrab::kControlManual), 0);
    }
    // A second amplifier (the next handler) reads what the first wrote.
    EXPECT_EQ(VideoAmp(engine).Get(vgrab::kProcAmpGain)->value, 77);
    EXPECT_FALSE(VideoAmp(engine).GetRange(vgrab::kProcAmpPowerLine)) << "the device has no such control";
  }
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix::camera
