// The adjustable settings of a pipeline: a stored format. Presets keep these 184
// bytes verbatim, and a new pipeline takes them over whole from the one it replaces,
// so the layout is fixed byte for byte (little-endian, packed) and checked below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

#pragma pack(push, 1)
struct PlSettings {
  uint8_t SettingsMark;         // 255 fresh; bit 0x4 switches the sensor table on
  uint8_t AutoExposureTarget;   // 16..220
  uint16_t ExposureAGain;       // percent
  uint32_t AutoExposureEnable;  // 0 or 1
  uint32_t ExposureTime;        // microseconds
  int32_t Hue;                  // -180..180
  int32_t Saturation;           // 0..255
  int32_t Brightness;           // -255..255
  int32_t Contrast;             // -255..255
  int32_t Gamma;                // 20..180
  uint8_t MonochromeEnable;
  uint8_t AePercent;            // 0..99
  uint8_t VideoDemosaic;        // 0..4
  uint8_t StillDemosaic;        // 0..4
  uint8_t MirrorDirection;      // 0..3
  uint8_t AntiShutterEffect;
  uint8_t DefectT1;             // 0..100
  uint8_t DefectT2;             // 0..100
  // Temperature/tint mode: kelvin and tint. RGB-gain mode: R | G << 16, and B.
  uint32_t WhiteBalanceTemp;
  uint32_t WhiteBalanceTint;
  uint8_t LevelRangeLow[4];     // R, G, B, grey
  uint8_t LevelRangeHigh[4];
  uint32_t AeRect[4];           // left, top, right, bottom in 1/10000000 of the frame
  uint32_t AwbRect[4];
  uint8_t VignetEnable;
  uint8_t reserved89;
  int16_t ExpoTimeDamp;         // 0..1000
  uint8_t reserved92[4];
  double VignetAmount;          // -100..100
  double VignetMidPoint;        // 0..0.25
  uint8_t HZ50;                 // 0 60 Hz, 1 50 Hz, 2 direct current
  uint8_t reserved113;
  int16_t ExpoGainDamp;         // 0..1000
  uint32_t Flags;               // kPlFlag* bits
  uint32_t AbbRect[4];
  // Stored unsigned; the kernels take the levels as unsigned as well.
  uint16_t BlackBalance[3];     // R, G, B (grey uses the first)
  uint8_t reserved142[2];
  uint8_t AePolicy;             // 0..3
  uint8_t reserved145[7];
  uint32_t AeThreshold;         // 2..15
  uint8_t reserved156[4];
  uint32_t PseudoStart;         // bit 31 defined, bits 24..30 zero, colour in 0..23
  uint32_t PseudoEnd;
  uint8_t PseudoEnable;         // 0 off, 1..26 a map, 255 the ramp
  uint8_t reserved169;          // the pipeline base keeps the pixel format here
  uint8_t reserved170;          // and 'F' here when that byte is valid
  uint8_t reserved171;
  int32_t AwbContinuous;        // 0 off, > 0 interval in ms, < 0 frame counting
  uint64_t Reserved176;         // carried unchanged
};
#pragma pack(pop)

static_assert(sizeof(PlSettings) == 184);
static_assert(offsetof(PlSettings, AutoExposureTarget) == 1);
static_assert(offsetof(PlSettings, ExposureAGain) == 2);
static_assert(offsetof(PlSettings, AutoExposureEnable) == 4);
static_assert(offsetof(PlSettings, ExposureTime) == 8);
static_assert(offsetof(PlSettings, Hue) == 12);
static_assert(offsetof(PlSettings, Saturation) == 16);
static_assert(offsetof(PlSettings, Brightness) == 20);
static_assert(offsetof(PlSettings, Contrast) == 24);
static_assert(offsetof(PlSettings, Gamma) == 28);
static_assert(offsetof(PlSettings, AePercent) == 33);
static_assert(offsetof(PlSettings, AntiShutterEffect) == 37);
static_assert(offsetof(PlSettings, DefectT1) == 38 && offsetof(PlSettings, DefectT2) == 39);
static_assert(offsetof(PlSettings, WhiteBalanceTemp) == 40);
static_assert(offsetof(PlSettings, WhiteBalanceTint) == 44);
static_assert(offsetof(PlSettings, LevelRangeLow) == 48);
static_assert(offsetof(PlSettings, LevelRangeHigh) == 52);
static_assert(offsetof(PlSettings, AeRect) == 56);
static_assert(offsetof(PlSettings, AwbRect) == 72);
static_assert(offsetof(PlSettings, ExpoTimeDamp) == 90);
static_assert(offsetof(PlSettings, VignetAmount) == 96);
static_assert(offsetof(PlSettings, VignetMidPoint) == 104);
static_assert(offsetof(PlSettings, HZ50) == 112);
static_assert(offsetof(PlSettings, ExpoGainDamp) == 114);
static_assert(offsetof(PlSettings, Flags) == 116);
static_assert(offsetof(PlSettings, AbbRect) == 120);
static_assert(offsetof(PlSettings, BlackBalance) == 136);
static_assert(offsetof(PlSettings, AePolicy) == 144);
static_assert(offsetof(PlSettings, AeThreshold) == 152);
static_assert(offsetof(PlSettings, PseudoStart) == 160);
static_assert(offsetof(PlSettings, PseudoEnd) == 164);
static_assert(offsetof(PlSettings, PseudoEnable) == 168);
static_assert(offsetof(PlSettings, AwbContinuous) == 172);
static_assert(offsetof(PlSettings, Reserved176) == 176);

// Bits of `PlSettings::Flags`.
inline constexpr uint32_t kPlFlagNegative = 0x1;
inline constexpr uint32_t kPlFlagRotate90 = 0x8;
inline constexpr uint32_t kPlFlagRotate180 = 0x10;
inline constexpr uint32_t kPlFlagRotate270 = 0x20;
inline constexpr uint32_t kPlFlagRotateMask = 0x38;
inline constexpr uint32_t kPlFlagCg0 = 0x40;
inline constexpr uint32_t kPlFlagToneMap1 = 0x80;
inline constexpr uint32_t kPlFlagToneMap2 = 0x100;
inline constexpr uint32_t kPlFlagCg1 = 0x200;
inline constexpr uint32_t kPlFlagDefect = 0x1000;
inline constexpr uint32_t kPlFlagLowNoise = 0x4000;

// Rectangle default in normalised units.
inline constexpr uint32_t kPlRectDefault[4] = {4000000, 4000000, 6000000, 6000000};

}  // namespace ostrel
