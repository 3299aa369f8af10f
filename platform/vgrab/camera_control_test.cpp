#include "camera_control.h"

#include "engine_families.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <memory>

#include "source_v4l2.h"
#include "testing/fake_device.h"
#include "v4l2_fake.h"

namespace vgrab {
namespace {

constexpr const char* kPath = testing::FakeDevice::kPath;

struct Fixture : testing::FakeDevice {
  using testing::FakeDevice::FakeDevice;
  // Released when the test ends.
  template <class I>
  std::unique_ptr<I, void (*)(I*)> Get(const win::GUID& iid) {
    return {static_cast<I*>(static_cast<IControlInterface*>(source->Interface(&iid))), [](I* i) {
              if (i != nullptr) i->Release();
            }};
  }
};

TEST(CameraControl, ExposureReadsAndWritesWholePowersOfTwoOfASecond) {
  Fixture f;
  auto camera = f.Get<IAMCameraControl>(kIID_IAMCameraControl);
  ASSERT_NE(camera, nullptr);
  // The device counts 100 us: 1/32 s is 312.5 units, written as 313 and read as -5.
  ASSERT_EQ(camera->Set(kCameraExposure, -5, kControlManual), 0);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_EXPOSURE_ABSOLUTE), 313);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
  int32_t value = 0, flags = 0;
  ASSERT_EQ(camera->Get(kCameraExposure, &value, &flags), 0);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(flags, kControlManual);

  const struct {
    int32_t units;
    int32_t log2;
  } reads[] = {{312, -5}, {10000, 0}, {20000, 1}, {1, -13}, {100000, 3}, {5000, -1}};
  for (const auto& r : reads) {
    ASSERT_EQ(camera->Set(kCameraExposure, r.log2, kControlManual), 0) << r.log2;
    ASSERT_EQ(camera->Get(kCameraExposure, &value, &flags), 0);
    EXPECT_EQ(value, r.log2) << r.units;
    EXPECT_EQ(ExposureLog2FromUnits(r.units), r.log2) << r.units;
  }

  int32_t lo, hi, step, def, caps;
  ASSERT_EQ(camera->GetRange(kCameraExposure, &lo, &hi, &step, &def, &caps), 0);
  EXPECT_EQ(lo, -13);  // 100 us
  EXPECT_EQ(hi, 3);    // 10 s
  EXPECT_EQ(caps, kControlAuto | kControlManual);
  EXPECT_EQ(camera->Set(kCameraExposure, 4, kControlManual), kEInvalidArg) << "16 s is past the device's range";

  ASSERT_EQ(camera->Set(kCameraExposure, 0, kControlAuto), 0);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_APERTURE_PRIORITY);
  ASSERT_EQ(camera->Get(kCameraExposure, &value, &flags), 0);
  EXPECT_EQ(flags, kControlAuto);
  EXPECT_EQ(camera->Get(kCameraFocus, &value, &flags), kPropertyUnsupported) << "the fake has no focus";
}

TEST(CameraControl, GainIsVideoAmplifierProperty9) {
  Fixture f;
  auto amp = f.Get<IAMVideoProcAmp>(kIID_IAMVideoProcAmp);
  ASSERT_NE(amp, nullptr);
  int32_t lo, hi, step, def, caps;
  ASSERT_EQ(amp->GetRange(kProcAmpGain, &lo, &hi, &step, &def, &caps), 0);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  EXPECT_EQ(def, 32);
  EXPECT_EQ(caps, kControlManual) << "no automatic gain on the fake";
  ASSERT_EQ(amp->Set(kProcAmpGain, 100, kControlManual), 0);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_GAIN), 100);
  int32_t value = 0, flags = 0;
  ASSERT_EQ(amp->Get(kProcAmpGain, &value, &flags), 0);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(amp->Set(kProcAmpGain, 256, kControlManual), kEInvalidArg);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_GAIN), 100);
  EXPECT_EQ(amp->GetRange(kProcAmpBrightness, &lo, &hi, &step, &def, &caps), kPropertyUnsupported);
  EXPECT_EQ(amp->Set(kProcAmpGain, 1, 7), kEInvalidArg) << "flags are 1 or 2";
}

// The plain simulated cameras with picture controls: a white balance with both
// controls, only the manual temperature, or only the automatic switch.
TEST(CameraControl, WhiteBalanceOffersTheControlsTheDeviceHas) {
  const struct {
    const char* entry;
    int32_t caps;
    int32_t flags;  // as the device starts
    bool manual_write;
  } cases[] = {
      {"uvc:colour", kControlAuto | kControlManual, kControlAuto, true},
      {"uvc:wbmanual", kControlManual, kControlManual, true},
      {"uvc:wbauto", kControlAuto, kControlAuto, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    Fixture f(SimulatedDeviceConfig(*ParseSimulatedEntry(c.entry)));
    auto amp = f.Get<IAMVideoProcAmp>(kIID_IAMVideoProcAmp);
    ASSERT_NE(amp, nullptr);
    int32_t lo, hi, step, def, caps;
    ASSERT_EQ(amp->GetRange(kProcAmpWhiteBalance, &lo, &hi, &step, &def, &caps), 0);
    EXPECT_EQ(caps, c.caps);
    int32_t value = -1, flags = 0;
    ASSERT_EQ(amp->Get(kProcAmpWhiteBalance, &value, &flags), 0);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(amp->Set(kProcAmpWhiteBalance, 5000, kControlManual) >= 0, c.manual_write);
    if (c.manual_write) {
      EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_WHITE_BALANCE_TEMPERATURE), 5000);
      ASSERT_EQ(amp->Get(kProcAmpWhiteBalance, &value, &flags), 0);
      EXPECT_EQ(value, 5000);
      EXPECT_EQ(flags, kControlManual);
    }
    if (c.caps & kControlAuto) {
      ASSERT_EQ(amp->Set(kProcAmpWhiteBalance, def, kControlAuto), 0);
      EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_AUTO_WHITE_BALANCE), 1);
      ASSERT_EQ(amp->Get(kProcAmpWhiteBalance, &value, &flags), 0);
      EXPECT_EQ(flags, kControlAuto);
    }
  }
}

TEST(CameraControl, PictureControlsAndThePowerLineOfAPlainCamera) {
  Fixture f(SimulatedDeviceConfig(*ParseSimulatedEntry("uvc:colour")));
  auto amp = f.Get<IAMVideoProcAmp>(kIID_IAMVideoProcAmp);
  ASSERT_NE(amp, nullptr);
  const struct {
    int32_t property;
    uint32_t control;
    int32_t value;
  } writes[] = {
      {kProcAmpBrightness, V4L2_CID_BRIGHTNESS, -10}, {kProcAmpContrast, V4L2_CID_CONTRAST, 50},
      {kProcAmpHue, V4L2_CID_HUE, 300},               {kProcAmpSaturation, V4L2_CID_SATURATION, 70},
      {kProcAmpSharpness, V4L2_CID_SHARPNESS, 5},     {kProcAmpGamma, V4L2_CID_GAMMA, 220},
      // The amplifier's numbering: 1 50 Hz, 2 60 Hz, 0 off, as V4L2 counts them.
      {kProcAmpPowerLine, V4L2_CID_POWER_LINE_FREQUENCY, 1},
      {kProcAmpPowerLine, V4L2_CID_POWER_LINE_FREQUENCY, 2},
      {kProcAmpPowerLine, V4L2_CID_POWER_LINE_FREQUENCY, 0},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.property);
    ASSERT_EQ(amp->Set(w.property, w.value, kControlManual), 0);
    EXPECT_EQ(f.io->ControlValue(kPath, w.control), w.value);
    int32_t value = 0, flags = 0;
    ASSERT_EQ(amp->Get(w.property, &value, &flags), 0);
    EXPECT_EQ(value, w.value);
  }
  int32_t lo, hi, step, def, caps;
  ASSERT_EQ(amp->GetRange(kProcAmpHue, &lo, &hi, &step, &def, &caps), 0);
  EXPECT_EQ(caps, kControlManual) << "no automatic hue on the simulated camera";
  EXPECT_EQ(amp->Set(kProcAmpPowerLine, 3, kControlManual), kEInvalidArg);
  Fixture plain(SimulatedDeviceConfig(*ParseSimulatedEntry("uvc")));
  auto bare = plain.Get<IAMVideoProcAmp>(kIID_IAMVideoProcAmp);
  EXPECT_EQ(bare->GetRange(kProcAmpWhiteBalance, &lo, &hi, &step, &def, &caps), kPropertyUnsupported)
      << "a plain camera without the option has no picture controls";
}

TEST(CameraControl, InterfacesAreCountedAndOutliveTheirDevice) {
  Fixture f;
  EXPECT_EQ(f.source->Interface(nullptr), nullptr) << "a V4L2 device has no camera object";
  const win::GUID other{0x4050560E, 0x42A7, 0x413A, {0x85, 0xC2, 0x09, 0x26, 0x9A, 0x2D, 0x0F, 0x44}};
  EXPECT_EQ(f.source->Interface(&other), nullptr);

  auto* amp = static_cast<IAMVideoProcAmp*>(static_cast<IControlInterface*>(f.source->Interface(&kIID_IAMVideoProcAmp)));
  ASSERT_NE(amp, nullptr);
  void* again = nullptr;
  ASSERT_EQ(amp->QueryInterface(kIID_IAMVideoProcAmp, &again), 0);
  EXPECT_EQ(again, static_cast<void*>(static_cast<IControlInterface*>(amp)));
  EXPECT_EQ(amp->QueryInterface(kIID_IAMCameraControl, &again), int32_t(0x80004002u));
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(amp->Release(), 1u);

  f.source.reset();
  int32_t value = 0, flags = 0;
  EXPECT_EQ(amp->Get(kProcAmpGain, &value, &flags), kEFail) << "the device is closed";
  EXPECT_EQ(f.io->OpenCount(), 0);
  EXPECT_EQ(amp->Release(), 0u);
}

}  // namespace
}  // namespace vgrab
