// The values one registration stores in a record, and the way catalogue rows write
// them: "section defaults + overrides" with designated initializers,
//
//     using Row = ModelValuesOver<kCommonDefaults>;
//     Row{.flag = 0x...ULL, .maxspeed = 2, .bayer = 1, .gainmax = 15000}
//
// where every field a row leaves out takes the section's defaults constant.
// Designated initializers must follow the field order below.
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace ostrel
