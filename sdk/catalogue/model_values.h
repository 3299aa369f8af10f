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
  X(uint8_t, zerooffset)                         \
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

// A colour calibration: the matrix and the white-balance gains that go with it.
struct ColourCalibration {
  ColorMatrix matrix;
  WhiteBalanceGains gains;
};

// Colour models whose calibration was never published: the identity matrix and unit
// gains, which the pipeline accepts. Rows that name it are waiting for real values.
inline constexpr ColourCalibration kUncalibratedColour = {kIdentityMatrix, {256, 256, 256}};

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

// For the groups whose rows all default to the highest speed and the fastest fan and
// whose cooler voltage range is the one default voltage.
constexpr ModelValues TiedDefaults(ModelValues v) {
  v.defspeed = uint8_t(v.maxspeed);
  v.deffanspeed = uint16_t(v.maxfanspeed);
  v.tecvoltagemin = v.tecvoltagemax = v.deftecvoltage;
  return v;
}

// Resolution tables that rows in several sections share, named after the full size
// (and its frame rate where one size comes at several rates).

// M15CE, M1245, M1241 and M1441: 3200 x 2200 at 51 fps and a 1600 x 1100 window.
inline constexpr ResolutionEntry kRes3200x2200[] = {
    {3200, 2200, 51, 1, 1},
    {1600, 1100, 133, 1, 1}};

// M157C, M15BA, M1435, M12CB, M1388, M13A9 and M14A9: 3840 x 2160 at 45 fps and binned 2x.
inline constexpr ResolutionEntry kRes3840x2160At45[] = {
    {3840, 2160, 45, 1, 1},
    {1920, 1080, 60, 2, 1}};

// M1558 and M1582: 2688 x 1520 at 100 fps and binned 2x.
inline constexpr ResolutionEntry kRes2688x1520[] = {
    {2688, 1520, 100, 1, 1},
    {1344, 760, 130, 2, 1}};

// M1570, M1574, M14BA and M14B8: 4496 x 4496 at 17 fps and binned 2x and 4x.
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

// M1537, M154A, M152B, M1529, M12BF, M1428, M12B7, M13DA, M1412 and M1410:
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


// M1565, M1567 and M1511: 1600 x 1100 at 180 fps.
inline constexpr ResolutionEntry kRes1600x1100At180[] = {{1600, 1100, 180, 1, 1}};

// M156C, M1437 and M140E: 4128 x 2808 at 30 fps, a 4096 x 2160 window and binned
// 2x and 3x.
inline constexpr ResolutionEntry kRes4128x2808At30[] = {
    {4128, 2808, 30, 1, 1},
    {4096, 2160, 40, 1, 1},
    {2048, 1080, 60, 2, 1},
    {1360, 720, 90, 3, 1}};

// M1509, M1485, M14F7 and M14F5: 1920 x 1200 at 120 fps and binned 2x.
inline constexpr ResolutionEntry kRes1920x1200At120[] = {
    {1920, 1200, 120, 1, 1},
    {960, 600, 240, 2, 1}};

// M1473 and M1471: 5280 x 3954 at 5 fps, a 3952 x 3952 window and binned 2x, 3x, 9x.
inline constexpr ResolutionEntry kRes5280x3954At5[] = {
    {5280, 3954, 5, 1, 1},
    {3952, 3952, 5, 1, 1},
    {2640, 1976, 15, 2, 1},
    {1760, 1316, 30, 3, 1},
    {576, 438, 215, 9, 1}};

// M15B2, M14D0 and M1487: 1920 x 1080 at 105 fps and binned 2x.
inline constexpr ResolutionEntry kRes1920x1080At105[] = {
    {1920, 1080, 105, 1, 1},
    {960, 540, 105, 2, 1}};

// M157E, M15B4 and M14C8: 3840 x 2160 at 47 fps and binned 2x.
inline constexpr ResolutionEntry kRes3840x2160At47[] = {
    {3840, 2160, 47, 1, 1},
    {1920, 1080, 75, 2, 1}};

// Tables that rows of several groups of the second section share.

// M147B, M147D, M150F, M1483, M14EF and M14ED: 1600 x 1100 at 98 fps.
inline constexpr ResolutionEntry kRes1600x1100At98[] = {{1600, 1100, 98, 1, 1}};

// M1556 and M1122: 5440 x 3648 at 15 fps and binned 2x and 3x (60 fps).
inline constexpr ResolutionEntry kRes5440x3648Bin3At60[] = {
    {5440, 3648, 15, 1, 1},
    {2736, 1824, 50, 2, 1},
    {1824, 1216, 60, 3, 1}};

// M13F0, M13F2, M141A and M1418: 5440 x 3648 at 15 fps and binned 2x and 3x (61 fps).
inline constexpr ResolutionEntry kRes5440x3648Bin3At61[] = {
    {5440, 3648, 15, 1, 1},
    {2736, 1824, 50, 2, 1},
    {1824, 1216, 61, 3, 1}};

// M116E, M1170, M117E and M1180: 720 x 540 at 300 fps.
inline constexpr ResolutionEntry kRes720x540At300[] = {{720, 540, 300, 1, 1}};

// M14D2 and M14EB: 1920 x 1200 at 164 fps.
inline constexpr ResolutionEntry kRes1920x1200At164[] = {{1920, 1200, 164, 1, 1}};

// M3723 and M400C: 1920 x 1200 at 30 fps and binned 2x.
inline constexpr ResolutionEntry kRes1920x1200At30Binned[] = {
    {1920, 1200, 30, 1, 1},
    {960, 600, 65, 2, 1}};

// M4006, M13BD, M13B9 and M1598: 1920 x 1200 at 30 fps.
inline constexpr ResolutionEntry kRes1920x1200At30[] = {{1920, 1200, 30, 1, 1}};

// M1174 and M1138: 2048 x 1536 at 53 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x1536At53[] = {
    {2048, 1536, 53, 1, 1},
    {1024, 768, 85, 2, 1}};

// M14B2 and M14B0: 2448 x 2048 at 63 fps and binned 2x.
inline constexpr ResolutionEntry kRes2448x2048At63[] = {
    {2448, 2048, 63, 1, 1},
    {1216, 1024, 208, 2, 1}};

// M4000, M1150 and M1100: 3072 x 2048 at 15 fps and binned 2x.
inline constexpr ResolutionEntry kRes3072x2048At15[] = {
    {3072, 2048, 15, 1, 1},
    {1536, 1024, 25, 2, 1}};

// M1201 and M118A: 4096 x 3000 at 24 fps and binned 2x.
inline constexpr ResolutionEntry kRes4096x3000At24[] = {
    {4096, 3000, 24, 1, 1},
    {2048, 1500, 47, 2, 1}};

// M14B6 and M14B4: 4096 x 3000 at 28 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes4096x3000At28[] = {
    {4096, 3000, 28, 1, 1},
    {2048, 1500, 100, 2, 1},
    {1024, 750, 100, 4, 1}};

// Tables that rows of the third section share with earlier ones.

// M1578 and M14F9: 3536 x 3536 at 30 fps and binned 2x.
inline constexpr ResolutionEntry kRes3536x3536At30[] = {
    {3536, 3536, 30, 1, 1},
    {1760, 1760, 60, 2, 1}};

// M155C and M1337: 1280 x 1024 at 90 fps and binned 2x.
inline constexpr ResolutionEntry kRes1280x1024At90[] = {
    {1280, 1024, 90, 1, 1},
    {640, 512, 90, 2, 1}};

// M150B and M13CC: 1920 x 1464 at 121 fps and binned 2x.
inline constexpr ResolutionEntry kRes1920x1464At121[] = {
    {1920, 1464, 121, 1, 1},
    {960, 732, 121, 2, 1}};

// M1527, M13D6 and M14A5: 2048 x 2048 at 43 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x2048At43[] = {
    {2048, 2048, 43, 1, 1},
    {1024, 1024, 43, 2, 1}};

// M15A6 and M1592: 1280 x 1024 at 120 fps.
inline constexpr ResolutionEntry kRes1280x1024At120[] = {{1280, 1024, 120, 1, 1}};

// M12FE, M12FC and M13C4: 2048 x 2048 at 44 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x2048At44[] = {
    {2048, 2048, 44, 1, 1},
    {1024, 1024, 44, 2, 1}};

// M12AF, M12D6, M12F4 and M13D8: 2048 x 2048 at 22 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x2048At22[] = {
    {2048, 2048, 22, 1, 1},
    {1024, 1024, 22, 2, 1}};

// M149B and M1499: 2688 x 1520 at 26 fps and three windows.
inline constexpr ResolutionEntry kRes2688x1520At26[] = {
    {2688, 1520, 26, 1, 1},
    {2040, 1520, 35, 1, 1},
    {1512, 1512, 47, 1, 1},
    {1344, 760, 106, 1, 1}};

// M1377, M1394 and M139B: 3664 x 2748 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3664x2748At7[] = {
    {3664, 2748, 7, 1, 1},
    {1832, 1374, 40, 2, 1},
    {912, 686, 100, 4, 1}};

// M1379, M13AB and M1390: 3840 x 3040 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3840x3040At7[] = {
    {3840, 3040, 7, 1, 1},
    {1920, 1516, 40, 2, 1},
    {960, 758, 100, 4, 1}};

// M139F and M13B5: 800 x 620 at 20 fps.
inline constexpr ResolutionEntry kRes800x620At20[] = {{800, 620, 20, 1, 1}};

// M1144 and M1009: 1920 x 1200 at 120 fps, no binning.
inline constexpr ResolutionEntry kRes1920x1200At120Only[] = {{1920, 1200, 120, 1, 1}};

// M114E and M1112: 5440 x 3648 at 18 fps and binned 2x and 3x (26 fps).
inline constexpr ResolutionEntry kRes5440x3648At18Bin26[] = {
    {5440, 3648, 18, 1, 1},
    {2736, 1824, 26, 2, 1},
    {1824, 1216, 26, 3, 1}};

// M1495, M11EC, M1497 and M11E6: 5440 x 3648 at 18 fps, a 4096 x 2160 window and binned 2x and 3x.
inline constexpr ResolutionEntry kRes5440x3648At18[] = {
    {5440, 3648, 18, 1, 1},
    {4096, 2160, 40, 1, 1},
    {2736, 1824, 48, 2, 1},
    {1824, 1216, 60, 3, 1}};

// M14D9 and M13CA: 1936 x 1464 at 121 fps and binned 2x.
inline constexpr ResolutionEntry kRes1936x1464At121[] = {
    {1936, 1464, 121, 1, 1},
    {960, 732, 121, 2, 1}};

// M1522 and M14CC: 4096 x 3000 at 28 fps and binned 2x and 4x (1008 wide).
inline constexpr ResolutionEntry kRes4096x3000At28W1008[] = {
    {4096, 3000, 28, 1, 1},
    {2048, 1500, 100, 2, 1},
    {1008, 750, 100, 4, 1}};

// M1457 and M1408: 3072 x 2048 at 69 fps and binned 2x.
inline constexpr ResolutionEntry kRes3072x2048At69[] = {
    {3072, 2048, 69, 1, 1},
    {1536, 1024, 69, 2, 1}};

// M13EA and M1467: 800 x 600 at 60 fps and binned 2x.
inline constexpr ResolutionEntry kRes800x600At60[] = {{800, 600, 60, 1, 1}, {400, 300, 60, 2, 1}};

// M1308, M130C and M13E4: 3200 x 2200 at 51 fps and binned 2x.
inline constexpr ResolutionEntry kRes3200x2200At51Bin133[] = {{3200, 2200, 51, 1, 1},
                                                     {1600, 1100, 133, 2, 1}};

// M1416, M1414, M141E and M141C: 2992 x 3000 at 40 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes2992x3000At40[] = {
    {2992, 3000, 40, 1, 1},
    {1488, 1500, 60, 2, 1},
    {992, 998, 180, 3, 1}};

// M106D, M11F6, M106B, M11EA and M1213: 4640 x 3506 at 19 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes4640x3506[] = {
    {4640, 3506, 19, 1, 1},
    {2304, 1750, 30, 2, 1},
    {1536, 1160, 40, 3, 1}};

// M1258 and M12CD: 5280 x 3956 at 18 fps, a 3952 x 3952 window and binned 2x, 3x and 9x.
inline constexpr ResolutionEntry kRes5280x3956At18[] = {
    {5280, 3956, 18, 1, 1},
    {3952, 3952, 18, 1, 1},
    {2640, 1978, 18, 2, 1},
    {1760, 1318, 75, 3, 1},
    {584, 440, 215, 9, 1}};

// M15A4 and M1406: 8176 x 5616 at 8 fps, five windows and binned 2x and 3x (87 fps).
inline constexpr ResolutionEntry kRes8176x5616To1360At87[] = {
    {8176, 5616, 8, 1, 1},
    {4080, 2808, 30, 1, 1},
    {7408, 5556, 9, 1, 1},
    {3696, 2778, 36, 1, 1},
    {8176, 4320, 10, 1, 1},
    {4096, 2160, 34, 1, 1},
    {2048, 1080, 64, 2, 1},
    {1360, 720, 87, 3, 1}};

// M1322 and M13CE: 8176 x 5616 at 8 fps, five windows and binned 2x and 3x (86 fps).
inline constexpr ResolutionEntry kRes8176x5616To1360At86[] = {
    {8176, 5616, 8, 1, 1},
    {4080, 2808, 30, 1, 1},
    {7408, 5556, 9, 1, 1},
    {3696, 2778, 36, 1, 1},
    {8176, 4320, 10, 1, 1},
    {4096, 2160, 34, 1, 1},
    {2048, 1080, 62, 2, 1},
    {1360, 720, 86, 3, 1}};

// Tables of the 2630-sensor colour cameras that the third section's rows share.

// M13A3 and M13A1: 3328 x 2548 at 10 fps and binned 2x.
inline constexpr ResolutionEntry kRes3328x2548At10[] = {
    {3328, 2548, 10, 1, 1},
    {1664, 1272, 50, 2, 1}};

// M13A7 and M13A5: 3264 x 2448 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3264x2448At7[] = {
    {3264, 2448, 7, 1, 1},
    {1600, 1200, 40, 2, 1},
    {800, 600, 100, 4, 1}};

// M13A8 and M13A6: 3488 x 2616 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3488x2616At7[] = {
    {3488, 2616, 7, 1, 1},
    {1744, 1308, 40, 2, 1},
    {872, 654, 100, 4, 1}};

// M1397, M1349 and M137E: 3584 x 2748 at 3 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3584x2748At3[] = {
    {3584, 2748, 3, 1, 1},
    {1792, 1374, 12, 2, 1},
    {896, 684, 50, 4, 1}};

// M1398, M134A and M137F: 3840 x 3040 at 3 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3840x3040At3[] = {
    {3840, 3040, 3, 1, 1},
    {1920, 1516, 12, 2, 1},
    {960, 758, 50, 4, 1}};

// M13C3 and M1430: 2048 x 1536 at 10 fps and a 1024 x 768 size at ratio 1.
inline constexpr ResolutionEntry kRes2048x1536At10[] = {
    {2048, 1536, 10, 1, 1},
    {1024, 768, 20, 1, 1}};

// M13BF, M144B and M14E7: 640 x 512 at 258 fps and binned 2x.
inline constexpr ResolutionEntry kRes640x512At258[] = {
    {640, 512, 258, 1, 1},
    {320, 256, 486, 2, 1}};

// M1104 and M1102: 4640 x 3506 at 23 fps and binned 2x and 3x (1536 x 1168).
inline constexpr ResolutionEntry kRes4640x3506At23H1168[] = {
    {4640, 3506, 23, 1, 1},
    {2304, 1750, 43, 2, 1},
    {1536, 1168, 48, 3, 1}};

// Shared with the fourth section.

// M14FF, M1500, M10FF and M10FE: 1920 x 1080 at 16 fps.
inline constexpr ResolutionEntry kRes1920x1080At16[] = {{1920, 1080, 16, 1, 1}};

// M1302, M1310 and M1373: 3840 x 2160 at 43 fps and binned 2x.
inline constexpr ResolutionEntry kRes3840x2160At43[] = {
    {3840, 2160, 43, 1, 1},
    {1920, 1080, 62, 2, 1}};

// M12E6, M1306 and M12AB: 8256 x 5616 at 8 fps and binned 2x, 4x and 6x.
inline constexpr ResolutionEntry kRes8256x5616Bin6[] = {
    {8256, 5616, 8, 1, 1},
    {4128, 2808, 30, 2, 1},
    {2048, 1080, 30, 4, 1},
    {1360, 720, 30, 6, 1}};

// M143D and M140C: 8256 x 5616 at 8 fps, five windows and binned 2x and 3x (87 fps).
inline constexpr ResolutionEntry kRes8256x5616To1360At87[] = {
    {8256, 5616, 8, 1, 1},
    {4080, 2808, 30, 1, 1},
    {7408, 5556, 9, 1, 1},
    {3696, 2778, 36, 1, 1},
    {8176, 4320, 10, 1, 1},
    {4096, 2160, 34, 1, 1},
    {2048, 1080, 64, 2, 1},
    {1360, 720, 87, 3, 1}};

// M13F6 and M12D8: 2688 x 1520 at 90 fps.
inline constexpr ResolutionEntry kRes2688x1520At90[] = {{2688, 1520, 90, 1, 1}};

// M13D0, M1264 and M1266: 800 x 620 at 166 fps.
inline constexpr ResolutionEntry kRes800x620At166[] = {{800, 620, 166, 1, 1}};

// M158C and M1596: 1280 x 960 at 60 fps and a 640 x 480 window.
inline constexpr ResolutionEntry kRes1280x960At60Window[] = {
    {1280, 960, 60, 1, 1},
    {640, 480, 120, 1, 1}};

// M14D5 and M10CA: 2448 x 2048 at 71 fps and binned 2x.
inline constexpr ResolutionEntry kRes2448x2048At71[] = {
    {2448, 2048, 71, 1, 1},
    {1224, 1024, 71, 2, 1}};

// M12EC and M12E4: 6064 x 4040 at 15 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes6064x4040[] = {
    {6064, 4040, 15, 1, 1},
    {3024, 2012, 40, 2, 1},
    {2016, 1342, 116, 3, 1}};

// M125E, M123D and M1262: 2448 x 2048 at 69 fps and binned 2x.
inline constexpr ResolutionEntry kRes2448x2048At69[] = {
    {2448, 2048, 69, 1, 1},
    {1224, 1024, 69, 2, 1}};

// M13D4, M140A, M13D2 and M1455: 2448 x 2048 at 35 fps and binned 2x to 1216 x 1018.
inline constexpr ResolutionEntry kRes2448x2048At35H1018[] = {{2448, 2048, 35, 1, 1},
                                                      {1216, 1018, 35, 2, 1}};

// M1481, M1286, M148B, M1284 and M1489: 3200 x 2200 at 51 fps and binned 2x to 1584 x 1100.
inline constexpr ResolutionEntry kRes3200x2200At51W1584[] = {
    {3200, 2200, 51, 1, 1},
    {1584, 1100, 51, 2, 1}};

// M11D2, M1445, M1114, M1443 and M11EE: 5440 x 3648 at 17 fps, a 4096 x 2160 window and
// binned 2x and 3x.
inline constexpr ResolutionEntry kRes5440x3648At17[] = {
    {5440, 3648, 17, 1, 1},
    {4096, 2160, 40, 1, 1},
    {2736, 1824, 50, 2, 1},
    {1824, 1216, 60, 3, 1}};

// M13F8, M14E9 and M138A: 1280 x 1024 at 134 fps and binned 2x.
inline constexpr ResolutionEntry kRes1280x1024At134[] = {{1280, 1024, 134, 1, 1},
                                                  {640, 512, 257, 2, 1}};

// M101D and M108C: 3388 x 2712 at 7 fps and binned 2x.
inline constexpr ResolutionEntry kRes3388x2712At7[] = {
    {3388, 2712, 7, 1, 1},
    {1694, 1356, 7, 2, 1}};

// M1022, M1021 and M1090: 4248 x 2836 at 4 fps and binned 2x.
inline constexpr ResolutionEntry kRes4248x2836[] = {{4248, 2836, 4, 1, 1}, {2124, 1418, 4, 2, 1}};

// M1207 and M11FC: 1280 x 960 at 20 fps and a 1280 x 720 crop.
inline constexpr ResolutionEntry kRes1280x960At20Crop720[] = {
    {1280, 960, 20, 1, 1},
    {1280, 720, 20, 1, 1}};

// M123B and M1237: 3664 x 2748 at 7 fps and binned 2x and 4x (26 fps).
inline constexpr ResolutionEntry kRes3664x2748At7Bin26[] = {
    {3664, 2748, 7, 1, 1},
    {1832, 1374, 26, 2, 1},
    {912, 686, 70, 4, 1}};

// M1396, M1346, M1380 and M137B: 2592 x 1944 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes2592x1944At7[] = {
    {2592, 1944, 7, 1, 1},
    {1296, 972, 27, 2, 1},
    {648, 486, 100, 4, 1}};

// M110F and M1005: 1280 x 960 at 27 fps and binned 2x.
inline constexpr ResolutionEntry kRes1280x960At27[] = {{1280, 960, 27, 1, 1}, {640, 480, 54, 2, 1}};

// M1152, M1154 and M100A: 1920 x 1200 at 60 fps.
inline constexpr ResolutionEntry kRes1920x1200At60[] = {{1920, 1200, 60, 1, 1}};

// M804D, M804C, M8045, M8047 and M8044: 748 x 578 at 25 fps.
inline constexpr ResolutionEntry kRes748x578[] = {{748, 578, 25, 1, 1}};

// The 748 x 576 CCDs at 25 fps.
inline constexpr ResolutionEntry kRes748x576[] = {{748, 576, 25, 1, 1}};

// M814D, M8142, M814F, M8141 and M814E: 1360 x 1024 at 15 fps.
inline constexpr ResolutionEntry kRes1360x1024At15[] = {{1360, 1024, 15, 1, 1}};

// M10F6 and M100B: 3040 x 2048 at 35 fps and binned 2x.
inline constexpr ResolutionEntry kRes3040x2048At35[] = {
    {3040, 2048, 35, 1, 1},
    {1520, 1024, 51, 2, 1}};

// M1002, M1004 and M1003: 1280 x 960 at 30 fps and binned 2x.
inline constexpr ResolutionEntry kRes1280x960At30Binned[] = {
    {1280, 960, 30, 1, 1},
    {640, 480, 30, 2, 1}};

// M1148 and MC010: 3584 x 2746 at 8 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3584x2746At8[] = {
    {3584, 2746, 8, 1, 1},
    {1792, 1372, 26, 2, 1},
    {896, 680, 70, 4, 1}};

// MA010 and MF010: 3584 x 2748 at 5 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes3584x2748At5[] = {
    {3584, 2748, 5, 1, 1},
    {1792, 1374, 15, 2, 1},
    {896, 684, 48, 4, 1}};

// MA014 and MF014: 4096 x 3288 at 3 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes4096x3288At3[] = {
    {4096, 3288, 3, 1, 1},
    {2048, 1644, 11, 2, 1},
    {1024, 822, 46, 4, 1}};

// MA310, MA312 and MF310: 2048 x 1536 at 13 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes2048x1536At13[] = {
    {2048, 1536, 13, 1, 1},
    {1024, 768, 33, 2, 1},
    {680, 510, 45, 3, 1}};

// M1083, M1082, M101C and M101B: 1376 x 1040 at 15 fps.
inline constexpr ResolutionEntry kRes1376x1040At15[] = {{1376, 1040, 15, 1, 1}};

// M1012, M400A, M1089 and M2106: 2748 x 2200 at 7 fps and a 2748 x 1092 window.
inline constexpr ResolutionEntry kRes2748x2200At7[] = {
    {2748, 2200, 7, 1, 1},
    {2748, 1092, 13, 1, 1}};

// M1016, M1015, M1085 and M4004: 1938 x 1460 at 15 fps and two windows.
inline constexpr ResolutionEntry kRes1938x1460[] = {
    {1938, 1460, 15, 1, 1},
    {1610, 1212, 20, 1, 1},
    {1930, 1092, 25, 1, 1}};

// MC310 and M3310: 2048 x 1534 at 28 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x1534At28[] = {
    {2048, 1534, 28, 1, 1},
    {1024, 770, 60, 2, 1}};

// MC312 and M3314: 2048 x 1536 at 13 fps and binned 2x.
inline constexpr ResolutionEntry kRes2048x1536At13Bin2[] = {
    {2048, 1536, 13, 1, 1},
    {1024, 768, 33, 2, 1}};

// MC850 and M3850: 3328 x 2548 at 9 fps and binned 2x.
inline constexpr ResolutionEntry kRes3328x2548At9[] = {
    {3328, 2548, 9, 1, 1},
    {1664, 1272, 26, 2, 1}};

// M3731, MC312 and M3314: up to 8 s at full size, 2.7 s binned (244 us, 94 ms by default).
inline constexpr ExposureEntry kExposure8sAnd2700ms[] = {
    {244, 8000000, 94000},
    {244, 2700000, 94000}};

// MC014, M3014 and M3BB4: 4096 x 3286 at 7 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes4096x3286At7[] = {
    {4096, 3286, 7, 1, 1},
    {2048, 1644, 22, 2, 1},
    {1024, 822, 60, 4, 1}};

// M107D and M107C: 4648 x 3506 at 6 fps and binned 2x and 3x.
inline constexpr ResolutionEntry kRes4648x3506At6[] = {
    {4648, 3506, 6, 1, 1},
    {2304, 1750, 15, 2, 1},
    {1536, 1168, 30, 3, 1}};

// MB121: 1280 x 960 at 19 fps and binned 2x (30 fps).
inline constexpr ResolutionEntry kRes1280x960At19[] = {
    {1280, 960, 19, 1, 1},
    {640, 480, 30, 2, 1}};

// MA131 and M6131: 1280 x 1024 at 15 fps.
inline constexpr ResolutionEntry kRes1280x1024At15[] = {{1280, 1024, 15, 1, 1}};

// MF130 and M6130: 1280 x 1024 at 15 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes1280x1024At15Bin4[] = {
    {1280, 1024, 15, 1, 1},
    {640, 512, 26, 2, 1},
    {320, 256, 50, 4, 1}};

// MF200 and M6201: 1600 x 1200 at 12 fps and binned 2x.
inline constexpr ResolutionEntry kRes1600x1200At12[] = {
    {1600, 1200, 12, 1, 1},
    {800, 600, 30, 2, 1}};

// M6511, M6510, M6518 and M0A51: 2592 x 1944 at 5 fps and binned 2x and 4x.
inline constexpr ResolutionEntry kRes2592x1944At5[] = {
    {2592, 1944, 5, 1, 1},
    {1280, 960, 18, 2, 1},
    {640, 480, 60, 4, 1}};

// The 1360 x 1024 CCDs at 12 fps.
inline constexpr ResolutionEntry kRes1360x1024At12[] = {{1360, 1024, 12, 1, 1}};

// M9520, M8527, M8520 and M8526: 2448 x 2040 at 4 fps and an 816 x 680 size at ratio 1.
inline constexpr ResolutionEntry kRes2448x2040At4[] = {{2448, 2040, 4, 1, 1}, {816, 680, 30, 1, 1}};

// M6122 and M0A12: 1280 x 960 at 19 fps and binned 2x (38 fps).
inline constexpr ResolutionEntry kRes1280x960At19Bin38[] = {
    {1280, 960, 19, 1, 1},
    {640, 480, 38, 2, 1}};

// Colour calibrations that rows of several groups of the second section share.
inline constexpr ColourCalibration kColourM13F2 = {
    {1.376664, -0.300068, -0.076595, -0.193335, 1.282028, -0.088693, 0.068079, -0.578624,
     1.510545},
    {502, 256, 436}};
inline constexpr ColourCalibration kColourM147D = {
    {1.636978, -0.326912, -0.310066, -0.427237, 1.981837, -0.5546, 0.145297, -0.739285,
     1.593988},
    {465, 256, 498}};
inline constexpr ColourCalibration kColourM13EE = {
    {1.612665, -0.296923, -0.315742, -0.419163, 1.933209, -0.514046, 0.132316, -0.67096,
     1.538644},
    {457, 256, 482}};
// Calibrations that rows of the third section share.
// M135B, M134F and M1363.
inline constexpr ColourCalibration kColourM135B = {
    {1.487655, -0.237005, -0.250651, -0.401775, 1.747072, -0.345297, 0.137823, -0.648191,
     1.510368},
    {592, 256, 497}};
// The 1.55 um cameras on the 2630 sensor base: M13A3, M1394, M13AB, M13A7, M13A8, M1397,
// M1398, M13A1, M139B, M1390, M1349, M134A, M13A5, M13A6, M137E and M137F.
inline constexpr ColourCalibration kColourM13A3 = {
    {1.666768, 0.013143, -0.679911, -0.448046, 2.009899, -0.561853, -0.346213, -0.252238,
     1.598451},
    {508, 256, 409}};
// M13C3 and M1430.
inline constexpr ColourCalibration kColourM13C3 = {
    {1.421647, -0.441686, 0.020039, -0.261778, 1.460618, -0.19884, 0.153489, -0.689408,
     1.535918},
    {466, 256, 448}};
// The 1.55 um colour cameras on the 2630 sensor base with three resolutions: two
// speed levels, no I/O line, 200 us to 2 s exposures (70 ms by default). The USB3
// records of several sections, and their USB2-only siblings.
inline constexpr ModelValues kColour155Values = ModelValuesOver<kCommonDefaults>{
    .flag = 0x0000000081000049ULL, .maxspeed = 2, .still = 3, .xpixsz = 1.55f,
    .ypixsz = 1.55f, .bayer = 1, .supportcurve = 1, .defspeed = 2,
    .colormatrix = kColourM13A3.matrix, .wbgain = kColourM13A3.gains, .expomin = 200,
    .expomax = 2000000, .defexpo = 70000};
inline constexpr ModelValues kColour155Usb2Values = ModelValuesOver<kColour155Values>{
    .flag = 0x0000000081000009ULL};

// M1503, M1447 and M1449.
inline constexpr ColourCalibration kColourM1503 = {
    {1.404771, -0.213838, -0.190932, -0.243525, 1.396688, -0.153163, 0.056394, -0.43442,
     1.378026},
    {458, 256, 474}};
// M13F6 and M12D8.
inline constexpr ColourCalibration kColourM13F6 = {
    {1.54255, -0.531062, -0.011488, -0.323973, 1.660886, -0.336913, 0.061678, -0.786031,
     1.724352},
    {460, 256, 403}};
// M140A, M13D2, M131A, M1262 and M1455.
inline constexpr ColourCalibration kColourM140A = {
    {1.502132, -0.405212, -0.09692, -0.30404, 1.659722, -0.355681, 0.142064, -0.673373,
     1.531308},
    {448, 256, 493}};
// M1501 (M1373 has the matrix with gains of its own).
inline constexpr ColourCalibration kColourM1501 = {
    {1.527978, -0.363361, -0.164617, -0.216553, 1.319565, -0.103012, 0.105034, -0.652,
     1.546966},
    {461, 256, 433}};
// M1310 and M12F6.
inline constexpr ColourCalibration kColourM1310 = {
    {1.602696, -0.432644, -0.170052, -0.356758, 1.757899, -0.401142, 0.121065, -0.757834,
     1.636769},
    {432, 256, 421}};
// M143B, M1318, M11FF and M121C.
inline constexpr ColourCalibration kColourM143B = {
    {1.531716, -0.439187, -0.092529, -0.304549, 1.727192, -0.422643, 0.108305, -0.603331,
     1.495026},
    {531, 256, 428}};
// M12E8 and M1291.
inline constexpr ColourCalibration kColourM12E8 = {
    {1.750139, -0.486023, -0.264116, -0.240908, 1.899065, -0.658157, 0.07809, -0.603084,
     1.524994},
    {526, 256, 425}};
// M141C and M12BD.
inline constexpr ColourCalibration kColourM141C = {
    {1.752276, -0.591399, -0.160876, -0.317302, 1.927348, -0.610046, 0.156112, -0.847088,
     1.690976},
    {555, 256, 443}};
// M13DC, M12B9, M1293 and M154C.
inline constexpr ColourCalibration kColourM13DC = {
    {1.520098, -0.381791, -0.138307, -0.195978, 1.67181, -0.475831, 0.074224, -0.532917,
     1.458693},
    {544, 256, 426}};
// M14F1, M1266 and M124B.
inline constexpr ColourCalibration kColourM14F1 = {
    {1.642039, -0.54139, -0.100649, -0.300427, 1.743467, -0.443041, 0.212152, -0.895449,
     1.683297},
    {468, 256, 466}};
// M13B1, M14BE, M1209, M123F, M1260 and M123D.
inline constexpr ColourCalibration kColourM13B1 = {
    {1.237851, -0.25444, 0.016588, -0.284764, 1.440001, -0.155237, 0.109099, -0.611869,
     1.50277},
    {456, 256, 493}};
// M1408, M126A and M1221.
inline constexpr ColourCalibration kColourM1408 = {
    {1.358517, -0.385351, 0.026834, -0.140172, 1.18355, -0.043378, 0.108396, -0.592409,
     1.484013},
    {516, 256, 418}};
// M1063, M11F0, M11F2, M11C8 and M113E.
inline constexpr ColourCalibration kColourM1063 = {
    {1.617108, -0.351213, -0.265895, -0.265127, 1.827275, -0.562148, 0.049028, -0.681882,
     1.632853},
    {454, 256, 390}};
// M1207, M1238 and M11FC.
inline constexpr ColourCalibration kColourM1207 = {
    {1.552267, -0.517315, -0.034953, -0.304876, 1.656014, -0.351138, 0.08591, -0.994807,
     1.908897},
    {394, 256, 317}};
// M1396, M1346, M1380 and M137B.
inline constexpr ColourCalibration kColourM1396 = {
    {1.921999, -0.668022, -0.253977, -0.37377, 1.725966, -0.352196, 0.06825, -1.004341,
     1.936091},
    {457, 256, 403}};
// M1188, M1237 and MA010.
inline constexpr ColourCalibration kColourM1188 = {
    {2.08355, -1.15422, 0.0706676, -0.373879, 1.91444, -0.540561, -0.0656124, -0.981795,
     2.04741},
    {256, 256, 256}};
// MA014, MFC15, MC014, MF132 and MF014.
inline constexpr ColourCalibration kColourMA014 = {
    {2.068172, -0.947522, -0.121386, -0.326285, 1.577588, -0.213528, 0.022662, -0.813646,
     1.760265},
    {256, 256, 256}};
// MA310, MA312 and MF200: gains on a scale of 100.
inline constexpr ColourCalibration kColourMA310 = {
    {1.80786, -0.802389, -0.0054749, -0.491062, 1.71535, -0.224286, -0.1532, -1.11831,
     2.27151},
    {115, 100, 122}};
// M1186, M1235 and MF310: gains on a scale of 100.
inline constexpr ColourCalibration kColourM1186 = {
    {1.464067, -0.603282, 0.139215, -0.285173, 1.233113, 0.05206, -0.059892, -0.868386,
     1.928278},
    {115, 100, 122}};
// MC312 and MF312.
inline constexpr ColourCalibration kColourMC312 = {
    {1.277592, -0.365244, 0.087652, -0.20856, 1.316861, -0.108301, -0.02804, -0.556305,
     1.584345},
    {230, 252, 255}};
// M11D4 and M101B.
inline constexpr ColourCalibration kColourM11D4 = {
    {1.801116, 0.489228, -1.290344, -0.593068, 2.659261, -1.066193, -0.344534, 0.273793,
     1.070741},
    {349, 256, 395}};
// M8141, M814E and M9141.
inline constexpr ColourCalibration kColourM8141 = {
    {1.267239, -0.312888, -0.028034, -0.093572, 1.189703, -0.1849, 0.078343, -0.444512,
     1.24067},
    {317, 256, 384}};
// M101D, M1021, M400A and M2106.
inline constexpr ColourCalibration kColourM101D = {
    {1.47234, -0.482594, 0.010254, -0.233591, 1.405095, -0.171505, 0.189322, -0.81178,
     1.622458},
    {379, 256, 408}};
// M1015 and M4004.
inline constexpr ColourCalibration kColourM1015 = {
    {1.207408, -0.202043, -0.005365, -0.123718, 1.149408, -0.025689, 0.090248, -0.433927,
     1.343679},
    {403, 256, 442}};
// MC310 and M3310.
inline constexpr ColourCalibration kColourMC310 = {
    {1.343064, -0.187384, -0.15568, -0.412542, 1.377785, 0.034757, -0.140301, -0.412295,
     1.552596},
    {372, 256, 379}};
// MC510, MF510 and M3510.
inline constexpr ColourCalibration kColourMC510 = {
    {1.568188, -0.353323, -0.214865, -0.287717, 1.377412, -0.089695, -0.013719, -0.478024,
     1.491743},
    {327, 256, 356}};
// M113C, M1189 and M3016.
inline constexpr ColourCalibration kColourM113C = {
    {1.707849, -0.624353, -0.083496, -0.263264, 1.775968, -0.512704, 0.113383, -0.844923,
     1.73154},
    {552, 256, 446}};
// M1142 (M3018 has its matrix with gains of its own).
inline constexpr ColourCalibration kColourM1142 = {
    {1.191714, -0.237004, 0.04529, -0.451213, 1.499421, -0.048208, -0.160369, -0.515478,
     1.675847},
    {392, 256, 438}};
// MF130 and M6130.
inline constexpr ColourCalibration kColourMF130 = {
    {1.97787, -0.895394, -0.0824724, -0.411348, 1.77948, -0.368129, -0.0926084, -1.29428,
     2.38689},
    {256, 256, 256}};
// M1187, M1236 and M6510.
inline constexpr ColourCalibration kColourM1187 = {
    {1.605827, -0.486844, -0.118983, -0.286934, 1.391442, -0.104508, -0.002111, -0.526306,
     1.528417},
    {334, 256, 353}};
// M9146, M8140, M8146 and M8148.
inline constexpr ColourCalibration kColourM9146 = {
    {1.61359, -0.576641, -0.0369465, -0.246383, 1.64853, -0.402151, 0.0333748, -0.752198,
     1.71882},
    {337, 221, 311}};
// M9520, M8520 and M8526: gains on a scale of 50.
inline constexpr ColourCalibration kColourM9520 = {
    {1.035416, -0.201492, 0.166076, -0.241309, 1.310634, -0.069325, -0.048737, -0.257595,
     1.306332},
    {78, 50, 87}};
// Rows that register the identity matrix and unit gains as their own calibration
// (not waiting for one, unlike kUncalibratedColour).
inline constexpr ColourCalibration kIdentityColour = {kIdentityMatrix, {256, 256, 256}};
// M4008's own calibration is not published; M113A shares it.
inline constexpr ColourCalibration kColourM4008 = kUncalibratedColour;

}  // namespace ostrel
