// The values one registration stores in a record, and the way catalogue rows write
// them: "section defaults + overrides" with designated initializers,
//
//     using Row = ModelValuesOver<kCommonDefaults>;
//     Row{.flag = 0x...ULL, .maxspeed = 2, .bayer = 1, .gainmax = 15000}
//
// where every field a row leaves out takes the section's defaults constant.
// Designated initializers must follow the field order below. The resolution tables
// that rows of several sections share are named at the end.
#pragma once

#include <array>
#include <cstdint>

#include "catalogue/model_record.h"

namespace ostrel {

// Every stored value in field order, written once: the plain struct, the
// defaults-carrying row type and the copy into a record are all made from it.
// The first seven go to the public model information, the rest to the record.
#define OSTREL_MODEL_INFO_VALUES(X) \
  X(uint64_t, flag)                 \
  X(uint32_t, maxspeed)             \
  X(uint32_t, still)                \
  X(uint32_t, maxfanspeed)          \
  X(uint32_t, ioctrol)              \
  X(float, xpixsz)                  \
  X(float, ypixsz)

#define OSTREL_MODEL_RECORD_VALUES(X)            \
  X(uint16_t, variant)                           \
  X(uint32_t, framesize)                         \
  X(uint32_t, blocksize)                         \
  X(uint32_t, aedelay)                           \
  X(uint32_t, lowpowertime)                      \
  X(uint8_t, defres)                             \
  X(uint8_t, defpixelformat)                     \
  X(uint8_t, bayer)                              \
  X(uint8_t, supportcurve)                       \
  X(uint8_t, deflownoise)                        \
  X(uint8_t, defhighfullwell)                    \
  X(uint8_t, deflowpower)                        \
  X(uint8_t, deftec)                             \
  X(uint8_t, defskip)                            \
  X(uint8_t, fanstop)                            \
  X(uint16_t, lutmode)                           \
  X(uint8_t, fieldnum)                           \
  X(uint8_t, defdenoise)                         \
  X(uint8_t, denoisemax)                         \
  X(uint8_t, defcg)                              \
  X(uint8_t, defspeed)                           \
  X(uint8_t, defAntiShutter)                     \
  X(uint8_t, defReadoutMode)                     \
  X(uint8_t, deftriggercancelmode)               \
  X(uint8_t, defCDS)                             \
  X(uint16_t, roinum)                            \
  X(uint16_t, defusm)                            \
  X(int16_t, usmmax)                             \
  X(uint16_t, deffanspeed)                       \
  X(uint16_t, deftecvoltage)                     \
  X(uint16_t, defHdrK)                           \
  X(uint16_t, defHdrB)                           \
  X(uint16_t, defHdrThreshold)                   \
  X(uint16_t, defblacklevel)                     \
  X(int32_t, deftectarget)                       \
  X(int32_t, tectargetmin)                       \
  X(int32_t, tectargetmax)                       \
  X(uint16_t, tecvoltagemin)                     \
  X(uint16_t, tecvoltagemax)                     \
  X(ColorMatrix, colormatrix)                    \
  X(WhiteBalanceGains, wbgain)                   \
  X(uint16_t, gainmin)                           \
  X(uint16_t, gainmax)                           \
  X(uint16_t, defgain)                           \
  X(uint16_t, lightsourcemax)                    \
  X(uint16_t, heatmax)                           \
  X(uint16_t, defheat)                           \
  X(uint32_t, expomin)                           \
  X(uint32_t, expomax)                           \
  X(uint32_t, defexpo)                           \
  X(TriggerTimeouts, triggertimeout)

#define OSTREL_MODEL_VALUES(X) OSTREL_MODEL_INFO_VALUES(X) OSTREL_MODEL_RECORD_VALUES(X)

using ColorMatrix = std::array<double, 9>;
using WhiteBalanceGains = std::array<uint32_t, 3>;
using TriggerTimeouts = std::array<uint16_t, 3>;

inline constexpr ColorMatrix kIdentityMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Plain values; every field zero unless given.
struct ModelValues {
#define OSTREL_DECLARE_ZERO(type, name) type name{};
  OSTREL_MODEL_VALUES(OSTREL_DECLARE_ZERO)
#undef OSTREL_DECLARE_ZERO
};

// A row type whose unnamed fields take the values of `Defaults`.
template <const ModelValues& Defaults>
struct ModelValuesOver {
#define OSTREL_DECLARE_FROM_DEFAULTS(type, name) type name = Defaults.name;
  OSTREL_MODEL_VALUES(OSTREL_DECLARE_FROM_DEFAULTS)
#undef OSTREL_DECLARE_FROM_DEFAULTS

  constexpr operator ModelValues() const {
    ModelValues out;
#define OSTREL_COPY_VALUE(type, name) out.name = name;
    OSTREL_MODEL_VALUES(OSTREL_COPY_VALUE)
#undef OSTREL_COPY_VALUE
    return out;
  }
};

// The common defaults of a registration: what a record holds unless its row says
// otherwise. A colour record without a calibrated matrix names the identity matrix
// and the gains 256, 256, 256 in its row.
inline constexpr ModelValues kCommonDefaults{
    .variant = 1,
    .aedelay = 3,
    .bayer = 4,
    .fanstop = 1,
    .fieldnum = 1,
    .denoisemax = 100,
    .defspeed = 9,
    .usmmax = 500,
    .defHdrK = 1,
    .deftectarget = 100,
    .tectargetmin = -500,
    .tectargetmax = 400,
    .gainmin = 100,
    .gainmax = 5000,
    .defgain = 100,
    .expomin = 100,
    .expomax = 15000000,
    .defexpo = 10000,
    .triggertimeout = {102, 4000, 8000},
};

// Resolution tables that rows in several sections share, named after the full size
// (and its frame rate where one size comes at several rates).

// M15CE, M1245, M1241 and M1441: 3200 x 2200 at 51 fps and a 1600 x 1100 window.
inline constexpr ResolutionEntry kRes3200x2200[] = {
    {3200, 2200, 51, 1, 1},
    {1600, 1100, 133, 1, 1}};

// M157C, M15BA and M1435: 3840 x 2160 at 45 fps and binned 2x.
inline constexpr ResolutionEntry kRes3840x2160At45[] = {
    {3840, 2160, 45, 1, 1},
    {1920, 1080, 60, 2, 1}};

// M1558 and M1582: 2688 x 1520 at 100 fps and binned 2x.
inline constexpr ResolutionEntry kRes2688x1520[] = {
    {2688, 1520, 100, 1, 1},
    {1344, 760, 130, 2, 1}};

// M1570 and M1574: 4496 x 4496 at 17 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes4496x4496[] = {
    {4496, 4496, 17, 1, 1},
    {2240, 2240, 17, 2, 1},
    {1120, 1120, 17, 4, 1}};

// M1572 and M15C6: 2832 x 2832 at 41 fps and binned 2x.
inline constexpr ResolutionEntry kRes2832x2832[] = {
    {2832, 2832, 41, 1, 1},
    {1408, 1408, 111, 2, 1}};

// M15C0, M15BC, M15AE, M15B0 and M15B8: 3840 x 2160 at 44 fps and binned 2x.
inline constexpr ResolutionEntry kRes3840x2160At44[] = {
    {3840, 2160, 44, 1, 1},
    {1920, 1080, 60, 2, 1}};

// M152F and M132D: 1280 x 1024 at 30 fps and binned 2x.
inline constexpr ResolutionEntry kRes1280x1024At30[] = {
    {1280, 1024, 30, 1, 1},
    {640, 512, 30, 2, 1}};

// M1537, M154A, M152B, M1529, M12BF, M1428, M12B7 and M13DA:
// 6224 x 4168 at 14 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes6224x4168[] = {
    {6224, 4168, 14, 1, 1},
    {3104, 2084, 37, 2, 1},
    {2064, 1386, 110, 3, 1}};

// M1542, M154E, M1544 and M1550: 9568 x 6380 at 6 fps and binned 2x, 3x and 9x.
inline constexpr ResolutionEntry kRes9568x6380[] = {
    {9568, 6380, 6, 1, 1},
    {4784, 3190, 25, 2, 1},
    {3184, 2124, 55, 3, 1},
    {1040, 706, 191, 9, 1}};

// M15C8 and M155A: 640 x 512 at 724 fps.
inline constexpr ResolutionEntry kRes640x512At724[] = {{640, 512, 724, 1, 1}};

// M13AF, M1424, M12BB and M1426: 3008 x 3008 at 40 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes3008x3008[] = {
    {3008, 3008, 40, 1, 1},
    {1488, 1500, 60, 2, 1},
    {992, 998, 180, 3, 1}};

}  // namespace ostrel
