// The device list through the capture engine with two simulated cameras plugged in.
// The camera library reads OSTREL_SIMULATE once per process, so this check has its
// own program (the start-up tests run with one camera).
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>

#include "app_services.h"
#include "branding.h"
#include "capture_engine_start.h"
#include "vgrab.h"

namespace kestrix {
namespace {

TEST(DeviceListTwoCameras, BothSimulatedModelsAreListedOnce) {
  ASSERT_EQ(qgetenv("OSTREL_SIMULATE"), "SIMCMOS,SIMCCD");
  Branding branding;
  ApplyBrandingDefaults(&branding);
  QObject receiver;
  EngineEventSink sink(&receiver);
  CaptureEngineRecord engine;
  FillCaptureEngineRecord(
      {&branding, false, std::string(KX_SDK_DIR) + "/libostrel.so", std::string(KX_SDK_DIR) + "/libvarnix.so", &sink},
      &engine);
  vgrab_init(&engine.record);

  std::vector<CaptureDeviceEntry> list;
  EXPECT_TRUE(RefreshDeviceList(list, branding.device_names, EngineDeviceSource()));
  QStringList names;
  QStringList ids;
  for (const CaptureDeviceEntry& d : list) {
    names << d.display_name;
    ids << d.id;
    EXPECT_EQ(d.kind, 1) << d.display_name.toStdString();
    EXPECT_FALSE(d.id.isEmpty());
  }
  names.sort();
  EXPECT_EQ(names, (QStringList{"SIMCCD", "SIMCMOS"}));
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), 2) << "each camera has its own id";
  EXPECT_FALSE(RefreshDeviceList(list, branding.device_names, EngineDeviceSource())) << "nothing changed";
  EXPECT_EQ(list.size(), 2u);
  vgrab_fini();
}

}  // namespace
}  // namespace kestrix
