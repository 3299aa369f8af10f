#pragma once
// The screen's pixels per logical inch, read once per run, and the scaling of
// lengths designed at 96 DPI. Qt already scales by the device pixel ratio, so the
// logical DPI is normally 96 and the scaled length is the design length.
#include <optional>

struct ScreenDpiReading {
  int logicalDpiX = 96;
  int logicalDpiY = 96;
  double devicePixelRatio = 1.0;
};

// Where the DPI comes from; tests replace it. Answers nothing when there is no screen.
class ScreenMetricsSource {
 public:
  virtual ~ScreenMetricsSource() = default;
  virtual std::optional<ScreenDpiReading> Read() = 0;
};

// Both hold 96 until the first read; read directly after CacheScreenDpi().
extern int ScreenDpiX;
extern int ScreenDpiY;
extern bool ScreenDpiRead;
// Device pixels per logical pixel of the primary screen, read with the DPI.
extern double ScreenDevicePixelRatio;

// Reads the primary screen once; later calls return at once. Without a screen
// both values keep 96 and the flag is set all the same, so it is never retried.
void CacheScreenDpi();

// Installs the source CacheScreenDpi reads (null: the primary QScreen). Not owned.
void SetScreenMetricsSource(ScreenMetricsSource* source);
// Forgets the cached values (96, unread); for tests that try several screens.
void ResetScreenDpiCache();

// Win32 MulDiv: value × numerator / denominator rounded to nearest (halves away
// from zero); -1 when the denominator is 0.
int MulDiv(int value, int numerator, int denominator);

// A horizontal length (also fonts and icons) and a vertical one designed at 96 DPI.
int ScaleX(int length);
int ScaleY(int length);

// Logical DPI × device pixel ratio: what the screen really shows per inch.
double EffectiveScreenDpi();
// Controls with a larger set of button images use it from 144 effective DPI up.
bool UseLargeImages();
