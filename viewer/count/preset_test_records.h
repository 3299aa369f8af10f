/*
 * Builds fixed sample lists for the preset records of the counting dialogs, so that tests can
 * store, read and compare them. The two option sets and the cube list are shared building blocks:
 * the preset functions combine them with names, colours and bit counts. Each call returns fresh
 * values, so a test may change its copy.
 */
#pragma once
// Preset lists of every counting dialog for the tests: non-ASCII and ampersand names,
// limits in force and not, cubes that exclude, deep and 24-bit bit counts.
#include <string>

#include "count_preset_records.h"

namespace kestrix::testing {

// The JSON text of a stored list, without its digest.
inline std::string JsonTextOf(const std::vector<uint8_t>& blob) {
  // The blob must be at least as long as the digest, or the range would start behind its end.
  return std::string(blob.begin() + std::ptrdiff_t(kPresetDigestBytes), blob.end());
}

// The area limits are on and the perimeter limit is off; each number has a text that matches it.
inline CountOptions LimitedOptions() {
  CountOptions o;
  o.labelColor = 0x00FF00;
  o.enableArea = 1;
  o.minArea = 12.5;
  o.minAreaText = QStringLiteral("12.5");
  o.maxArea = 400;
  o.maxAreaText = QStringLiteral("400");
  o.enablePerimeter = 0;
  return o;
}

// Only the lower perimeter limit gets a value; the upper one has an empty text.
inline CountOptions PerimeterOptions() {
  CountOptions o;
  o.labelColor = 0x123456;
  o.enablePerimeter = 1;
  o.minPerimeter = 0.25;
  o.minPerimeterText = QStringLiteral("0.25");
  o.maxPerimeterText = QString();
  return o;
}

inline std::vector<ColorCube> SomeCubes() {
  return {{{0, 15, 118, 138, 240, 255}, 0}, {{100, 120, 0, 20, 5, 25}, 1}};
}

inline std::vector<CountAutoSave> AutoPresets() {
  CountClass kerne;
  kerne.name = QStringLiteral("Kerne");
  kerne.color = 0x0000FF;
  kerne.param = {1, MethodColorCube, {}, SomeCubes()};
  kerne.extra = LimitedOptions();
  CountClass hsv;
  hsv.name = QStringLiteral("Плазма & co");
  hsv.color = 0xC0FFEE;
  hsv.param = {0, MethodHsvHistogram, {10, 200, 20, 210, 30, 220}, {}};
  hsv.extra = PerimeterOptions();
  // Only the method is set, so the name, colour and options keep their defaults.
  CountClass dark;
  dark.param.method = MethodOtsuDark;
  return {{QStringLiteral("Zellkerne größer"), 24, {kerne}},
          {QStringLiteral("R&D 細胞"), 48, {hsv, dark}},
          {QStringLiteral("leer"), 24, {}}};
}

inline std::vector<CountOptionsSave> OptionPresets() {
  return {{QStringLiteral("große Körner"), 0x0000FF, LimitedOptions()},
          {QStringLiteral("périmètre"), 0xFF00FF, PerimeterOptions()}};
}

inline std::vector<CountColorCubeSave> ColorCubePresets() {
  // The second preset has a range up to 65535, which needs more than 8 bits per channel; the third
  // has no cubes at all.
  return {{QStringLiteral("rot"), QStringLiteral("Blüten"), 24, 0x0000FF, LimitedOptions(), SomeCubes()},
          {QStringLiteral("tief"), QStringLiteral(""), 48, 0x00FF00, PerimeterOptions(), {{{0, 65535, 2560, 5120, 0, 0}, 0}}},
          {QStringLiteral("none"), QStringLiteral("x"), 24, 0, CountOptions{}, {}}};
}

inline std::vector<CountOtsuSave> OtsuPresets() {
  return {{QStringLiteral("dunkel"), QStringLiteral("Poren"), 0x00C0FF, LimitedOptions()},
          {QStringLiteral("A&B"), QStringLiteral("ü"), 0, PerimeterOptions()}};
}

inline std::vector<CountHistogramSave> HistogramPresets() {
  return {{QStringLiteral("Rötlich"), QStringLiteral("rot"), 24, 0x0000FF, {0, 10, 200}, {40, 60, 255}, LimitedOptions()},
          {QStringLiteral("deep"), QStringLiteral("d"), 48, 0xFF0000, {0, 0, 1000}, {65535, 65535, 60000},
           PerimeterOptions()}};
}

}  // namespace kestrix::testing
