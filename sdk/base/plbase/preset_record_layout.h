// Offsets of the 512-byte preset record: the name (0..255), the pipeline's settings
// block verbatim (256..439) and the camera part held by the pipeline base (440..511).
// A stored format: the offsets never move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/pl_settings.h"

namespace ostrel::preset {

inline constexpr size_t kBlock = 256;  // the pipeline's PlSettings
// The block must be exactly 184 bytes (256 + 184 = 440). If PlSettings grew, it would run into the
// camera part, whose offsets are plain numbers and would not follow.
static_assert(kBlock + sizeof(PlSettings) == 440);

// Pipeline-block fields the base reads or bounds, as record offsets.
inline constexpr size_t kAeTarget = kBlock + offsetof(PlSettings, AutoExposureTarget);      // 257
inline constexpr size_t kHue = kBlock + offsetof(PlSettings, Hue);                          // 268
inline constexpr size_t kSaturation = kBlock + offsetof(PlSettings, Saturation);            // 272
inline constexpr size_t kBrightness = kBlock + offsetof(PlSettings, Brightness);            // 276
inline constexpr size_t kContrast = kBlock + offsetof(PlSettings, Contrast);                // 280
inline constexpr size_t kGamma = kBlock + offsetof(PlSettings, Gamma);                      // 284
inline constexpr size_t kAePercent = kBlock + offsetof(PlSettings, AePercent);              // 289
inline constexpr size_t kAntiShutter = kBlock + offsetof(PlSettings, AntiShutterEffect);    // 293
inline constexpr size_t kDefectT1 = kBlock + offsetof(PlSettings, DefectT1);                // 294
inline constexpr size_t kDefectT2 = kBlock + offsetof(PlSettings, DefectT2);                // 295
inline constexpr size_t kTemp = kBlock + offsetof(PlSettings, WhiteBalanceTemp);            // 296
inline constexpr size_t kTint = kBlock + offsetof(PlSettings, WhiteBalanceTint);            // 300
inline constexpr size_t kLevelLow = kBlock + offsetof(PlSettings, LevelRangeLow);           // 304
inline constexpr size_t kLevelHigh = kBlock + offsetof(PlSettings, LevelRangeHigh);         // 308
inline constexpr size_t kAeRect = kBlock + offsetof(PlSettings, AeRect);                    // 312
inline constexpr size_t kAwbRect = kBlock + offsetof(PlSettings, AwbRect);                  // 328
// The blob reader resets this field and the one at 370 to 0 when a version-15 record holds more
// than 1000.
inline constexpr size_t kTimeDamp = kBlock + offsetof(PlSettings, ExpoTimeDamp);            // 346
inline constexpr size_t kVignetAmount = kBlock + offsetof(PlSettings, VignetAmount);        // 352
inline constexpr size_t kVignetMid = kBlock + offsetof(PlSettings, VignetMidPoint);         // 360
inline constexpr size_t kLightFrequency = kBlock + offsetof(PlSettings, HZ50);              // 368
inline constexpr size_t kGainDamp = kBlock + offsetof(PlSettings, ExpoGainDamp);            // 370
inline constexpr size_t kFlags = kBlock + offsetof(PlSettings, Flags);                      // 372
inline constexpr size_t kAbbRect = kBlock + offsetof(PlSettings, AbbRect);                  // 376
inline constexpr size_t kBlackBalance = kBlock + offsetof(PlSettings, BlackBalance);        // 392
// Set to 1 for records of versions 1 to 10, with 5 written to the threshold at 408.
inline constexpr size_t kAePolicy = kBlock + offsetof(PlSettings, AePolicy);                // 400
inline constexpr size_t kAeThreshold = kBlock + offsetof(PlSettings, AeThreshold);          // 408
inline constexpr size_t kPseudoStart = kBlock + offsetof(PlSettings, PseudoStart);          // 416
inline constexpr size_t kPseudoEnd = kBlock + offsetof(PlSettings, PseudoEnd);              // 420
// Uses the member named for its place in the block: 256 + 169 = 425.
inline constexpr size_t kPixelFormat = kBlock + offsetof(PlSettings, reserved169);          // 425
inline constexpr size_t kFormatMark = kBlock + offsetof(PlSettings, reserved170);           // 426
inline constexpr size_t kAwbContinuous = kBlock + offsetof(PlSettings, AwbContinuous);      // 428
// The blob converter addresses these four fields by plain numbers, so a shift inside PlSettings
// must stop the build here, before the two disagree.
static_assert(kTimeDamp == 346 && kGainDamp == 370 && kAePolicy == 400 && kAeThreshold == 408);
static_assert(kPixelFormat == 425 && kFormatMark == 426 && kAwbContinuous == 428);

// Camera part.
inline constexpr size_t kSpeed = 440;
// Version 1 and 2 records supply three bytes of the camera part, 440..442; the fields at 443 and
// 444 are zero after reading them.
inline constexpr size_t kSkip = 441;
inline constexpr size_t kLightCopy = 442;
inline constexpr size_t kFan = 443;
inline constexpr size_t kTecOn = 444;
// Versions 1 to 6 have no byte for this field, so the converter writes 1; from version 7 on it
// comes from the stored record.
inline constexpr size_t kBinning = 445;
// Two bytes wide: the converter moves it as a pair, for example old 398..399 in version 6.
inline constexpr size_t kBlackLevel = 446;
inline constexpr size_t kTecTarget = 448;
// First supplied by version 4, together with the field at 456; records of versions 1 to 3 read as
// zero in both.
inline constexpr size_t kTriggerTime = 452;
inline constexpr size_t kVideoTime = 456;
// For versions 1 to 6 the converter writes 350000 here and 500 at 464, each as a 32-bit
// little-endian value.
inline constexpr size_t kAeMaxTime = 460;
inline constexpr size_t kAeMaxGain = 464;
inline constexpr size_t kPrecise = 468;
inline constexpr size_t kBandwidth = 472;
// Version 10 stores this byte alone at old offset 449; version 14 moves it along with its
// neighbours, old 448..451 to 472..475.
inline constexpr size_t kDenoise = 473;
inline constexpr size_t kHeat = 474;
inline constexpr size_t kGlobalReset = 475;
inline constexpr size_t kUsmStrength = 476;
inline constexpr size_t kUsmRadius = 478;
inline constexpr size_t kUsmThreshold = 479;
inline constexpr size_t kLevelRangeMode = 480;
inline constexpr size_t kLightSource = 481;
inline constexpr size_t kHighFullwell = 482;
// Version 14 keeps the three HDR fields together at old 460..465 and they move as one range to
// 484..489. Byte 483 before them is filled by no conversion.
inline constexpr size_t kHdrGain = 484;
inline constexpr size_t kHdrOffset = 486;
inline constexpr size_t kHdrThreshold = 488;
inline constexpr size_t kOverclock = 490;
// From here on the older layouts supply nothing: the last byte version 14 brings is the one at
// 490, so these fields are zero in records converted from versions 1 to 14.
inline constexpr size_t kLowPower = 491;
inline constexpr size_t kReadoutMode = 492;
inline constexpr size_t kCds = 493;
inline constexpr size_t kTriggerCancel = 494;
inline constexpr size_t kBitRange = 495;
inline constexpr size_t kLowPowerTime = 496;
inline constexpr size_t kTaillightOff = 500;

}  // namespace ostrel::preset
