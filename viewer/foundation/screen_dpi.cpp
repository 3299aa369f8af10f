/*
 * Keeps one process-wide reading of the screen's DPI and scales 96-DPI lengths with it. The
 * scaling functions and EffectiveScreenDpi first call CacheScreenDpi, which asks the installed
 * source, or the primary screen when none is installed, and fills the globals. ScreenDpiRead then
 * blocks further reads, so a source has to be installed before the first such call or after a
 * reset.
 */
#include "screen_dpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdint>

int ScreenDpiX = 96;
int ScreenDpiY = 96;
bool ScreenDpiRead = false;
double ScreenDevicePixelRatio = 1.0;

namespace {

class PrimaryScreenSource final : public ScreenMetricsSource {
 public:
  std::optional<ScreenDpiReading> Read() override {
    if (!qGuiApp) return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return ScreenDpiReading{int(std::lround(screen->logicalDotsPerInchX())),
                            int(std::lround(screen->logicalDotsPerInchY())), screen->devicePixelRatio()};
  }
};

ScreenMetricsSource* g_source = nullptr;

}  // namespace

void SetScreenMetricsSource(ScreenMetricsSource* source) { g_source = source; }

// Leaves the installed source in place, so the next read asks the same one.
void ResetScreenDpiCache() {
  ScreenDpiX = ScreenDpiY = 96;
  ScreenDevicePixelRatio = 1.0;
  ScreenDpiRead = false;
}

void CacheScreenDpi() {
  if (ScreenDpiRead) return;
  ScreenDpiRead = true;
  PrimaryScreenSource primary;
  ScreenMetricsSource* source = g_source ? g_source : &primary;
  const std::optional<ScreenDpiReading> reading = source->Read();
  if (!reading || reading->logicalDpiX <= 0 || reading->logicalDpiY <= 0) return;
  ScreenDpiX = reading->logicalDpiX;
  ScreenDpiY = reading->logicalDpiY;
  ScreenDevicePixelRatio = reading->devicePixelRatio > 0 ? reading->devicePixelRatio : 1.0;
}

int MulDiv(int value, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(value) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const int64_t magnitude = product < 0 ? -product : product;
  const int64_t divisor = denominator < 0 ? -int64_t(denominator) : denominator;
  // Half the divisor is added to the magnitude, which rounds halves away from zero: 10 × 120 / 96
  // is (1200 + 48) / 96 = 13, and -10 gives -13.
  const int64_t rounded = (magnitude + divisor / 2) / divisor;
  const int64_t q = negative ? -rounded : rounded;
  // A quotient outside int answers -1 too, just like a zero denominator.
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int(q);
}

int ScaleX(int length) {
  CacheScreenDpi();
  return MulDiv(length, ScreenDpiX, 96);
}

int ScaleY(int length) {
  CacheScreenDpi();
  return MulDiv(length, ScreenDpiY, 96);
}

double EffectiveScreenDpi() {
  CacheScreenDpi();
  return ScreenDpiX * ScreenDevicePixelRatio;
}

bool UseLargeImages() { return EffectiveScreenDpi() >= 144.0; }
