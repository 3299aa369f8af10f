// Test helper: the screen DPI cache read from a fixed DPI for the life of the scope,
// then forgotten again.
#pragma once

#include <optional>

#include "screen_dpi.h"

class FixedScreenDpi final : public ScreenMetricsSource {
 public:
  explicit FixedScreenDpi(int dpi) : dpi_(dpi) {
    ResetScreenDpiCache();
    SetScreenMetricsSource(this);
    CacheScreenDpi();
  }
  ~FixedScreenDpi() override {
    SetScreenMetricsSource(nullptr);
    ResetScreenDpiCache();
  }
  FixedScreenDpi(const FixedScreenDpi&) = delete;
  FixedScreenDpi& operator=(const FixedScreenDpi&) = delete;
  std::optional<ScreenDpiReading> Read() override { return ScreenDpiReading{dpi_, dpi_, 1.0}; }

 private:
  int dpi_;
};
