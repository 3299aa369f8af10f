// Test fixture: the tables a main frame's toolbar reads (a private profile, an empty
// magnification table and target list, the pixel-only units) and the frame options
// that give the frame its edition's toolbar over them.
#pragma once

#include <gtest/gtest.h>

#include "app_toolbar_sources.h"
#include "main_frame.h"
#include "profile_store.h"

namespace kestrix {

class FrameToolbarFixture : public ::testing::Test {
 protected:
  MainFrameOptions Options(Edition edition) {
    MainFrameOptions o{edition, QString(), true};
    o.profile = &profile_;
    o.toolbar_sources = &sources_;
    return o;
  }
  MemoryProfileStore profile_;
  MagnificationTable magnifications_;
  TargetList targets_{std::string()};
  MeasurementState measure_ = BuiltInUnitsOnly();
  AppToolbarSources sources_{magnifications_, targets_, measure_};
};

}  // namespace kestrix
