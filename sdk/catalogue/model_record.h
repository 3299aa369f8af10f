// One entry of the model table: everything the library knows about one model
// variant. Filled once (by the load-time registration or, for network, GenTL and PCIe
// cameras, by a run-time addition) and only read afterwards, except for the USB
// transfer size that the load step scales.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ostrel.h"

namespace ostrel {

class Implcfg;
struct ICam;

// Creates the device object of a model: (camera identifier without its parameter
// part, the configuration object made for this open, the record's model
// information). Answers the new handle, owned by the caller; a failed construction
// leaves as an exception. All records of a family share one factory.
using ModelFactoryFunction = ICam*(const char* camera_id, Implcfg* config,
                                   const ::ModelInfo* model);
using ModelFactory = ModelFactoryFunction*;

// One entry of a family's resolution table.
struct ResolutionEntry {
  uint32_t width;
  uint32_t height;
  uint32_t fps;          // nominal frame rate; 0 is read as 25
  uint32_t numerator;    // resolution ratio: 1 full size, 2 half-size binned, ...
  uint32_t denominator;
};

// Exposure range of one resolution (microseconds).
struct ExposureEntry {
  uint32_t expomin;
  uint32_t expomax;
  uint32_t defexpo;
};

inline constexpr size_t kModelTableSize = 2048;
// Records made at run time from cameras' self-descriptions: beyond this many, new
// model names are refused, so a flood of invented cameras cannot fill the table and
// keep the catalogue's models, and the cameras already known, from being listed.
inline constexpr size_t kRuntimeModelLimit = 256;
inline constexpr uint32_t kMaxResolutions = 16;
inline constexpr uint16_t kModelVendorId = 0x0547;

// Bits of the 64-bit flag word that the catalogue itself reads or sets.
inline constexpr uint64_t kFlagCmos = 0x1ULL;
inline constexpr uint64_t kFlagCcd = 0x2ULL;
inline constexpr uint64_t kFlagCcdOther = 0x4ULL;
inline constexpr uint64_t kFlagMono = 0x10ULL;
inline constexpr uint64_t kFlagBinSkip = 0x20ULL;
inline constexpr uint64_t kFlagUsb3 = 0x40ULL;
inline constexpr uint64_t kFlagUsb3OverUsb2 = 0x100ULL;
inline constexpr uint64_t kFlagRaw10 = 0x1000ULL;
inline constexpr uint64_t kFlagRaw12 = 0x2000ULL;
inline constexpr uint64_t kFlagRaw14 = 0x4000ULL;
inline constexpr uint64_t kFlagRaw16 = 0x8000ULL;
inline constexpr uint64_t kFlagTrigExternal = 0x100000ULL;
inline constexpr uint64_t kFlagFrameMemoryMarker = 0x1000000ULL;  // bit 24, follows bit 25
inline constexpr uint64_t kFlagFrameMemory = 0x2000000ULL;
inline constexpr uint64_t kFlagCg = 0x4000000ULL;
inline constexpr uint64_t kFlagRaw8 = 0x80000000ULL;
inline constexpr uint64_t kFlagCgHdr = 0x800000000ULL;
inline constexpr uint64_t kFlagCcdMarker = 0x1000000000ULL;  // bit 36, follows bits 1 and 2
inline constexpr uint64_t kFlagRaw11 = 0x80000000000000ULL;
inline constexpr uint64_t kFlagNoBandwidth = 0x8000000000000000ULL;
inline constexpr uint64_t kFlagLightSource = 0x80000000000ULL;    // bit 43: light-source level (lightsourcemax)
// Devices without images (filter wheel, focuser, ...): no sizes are derived.
inline constexpr uint64_t kFlagFilterWheel = 0x100000000000ULL;   // bit 44
inline constexpr uint64_t kFlagFocuser = 0x2000000000000ULL;      // bit 49
inline constexpr uint64_t kFlagOtherDevice = 0x4000000000000ULL;  // bit 50: LED light source, firmware update
inline constexpr uint64_t kFlagsWithoutImages = 0x6100000000000ULL;
// Transports other than USB: no USB transfer block.
inline constexpr uint64_t kFlagsOtherTransport = 0x1E00000000000ULL;
inline constexpr uint64_t kFlagsNoUsbBlock = 0x8018000000000000ULL;
// YUV444, RGB888: three bytes per pixel.
inline constexpr uint64_t kFlagsThreeBytes = 0x60000000ULL;
// RAW10..RAW16, YUV411, VUYY, GMCY12, UYVY, RAW12PACK: two bytes per pixel.
inline constexpr uint64_t kFlagsTwoBytes = 0x2000061800F000ULL;
// RAW12, GMCY12, RAW12PACK: 12 bits.
inline constexpr uint64_t kFlagsTwelveBits = 0x20000200002000ULL;

struct ModelRecord {
  ModelFactory factory = nullptr;  // null in records made at run time
  ::ModelInfo info{};              // the public model information
  uint16_t pid0 = 0;               // USB product ids under vendor 0x0547; 0: none
  uint16_t pid1 = 0;
  uint16_t pid2 = 0;
  uint16_t variant = 0;            // 1 ordinary, 2 the variant with a GPS receiver
  const char* cls = nullptr;       // narrow class name; tells apart classes of one display name
  const char* family = nullptr;    // family key, e.g. "M15D3"; null in records made at run time
  const ResolutionEntry* restab = nullptr;  // `info.preview` entries
  const ExposureEntry* expotab = nullptr;   // per resolution; null: expomin..expomax
  // Derived by CompleteModelInfo.
  uint32_t defectnum = 0;
  uint32_t maxwidth = 0;
  uint32_t maxheight = 0;
  uint32_t framesize = 0;          // bytes of one frame buffer; kept when preset
  uint32_t blocksize = 0;          // USB transfer block; kept when preset
  // Defaults and limits.
  uint32_t aedelay = 0;            // frames auto exposure waits (minus one)
  uint32_t lowpowertime = 0;       // 0: no low-power option
  uint8_t defres = 0;
  uint8_t defpixelformat = 0;      // 0..18 (RAW8 ... HDR14HL)
  uint8_t bayer = 0;               // 0 GBRG, 1 RGGB, 2 BGGR, 3 GRBG, 4 none
  uint8_t supportcurve = 0;
  uint8_t deflownoise = 0;
  uint8_t defhighfullwell = 0;
  uint8_t deflowpower = 0;
  uint8_t deftec = 0;
  uint8_t defskip = 0;
  uint8_t fanstop = 0;             // non-zero: closing the camera stops the fan
  uint16_t lutmode = 0;            // 1: the tone table uses the alternative contrast mapping
  uint8_t zerooffset = 0;          // pedestal taken off 8-bit raw pixels in software; 0: none
  uint8_t fieldnum = 0;            // readout fields per frame, also the frame read's retry count
  uint8_t maxbitdepth = 0;         // derived: 8..16
  uint8_t defdenoise = 0;
  uint8_t denoisemax = 0;
  uint8_t defcg = 0;
  uint8_t defspeed = 0;
  uint8_t defAntiShutter = 0;
  uint8_t defReadoutMode = 0;
  uint8_t deftriggercancelmode = 0;
  uint8_t defCDS = 0;
  uint16_t roinum = 0;             // most regions put_RoiN accepts; 0: none
  uint16_t defusm = 0;
  int16_t usmmax = 0;
  uint16_t deffanspeed = 0;
  uint16_t deftecvoltage = 0;
  uint16_t defHdrK = 0;
  uint16_t defHdrB = 0;
  uint16_t defHdrThreshold = 0;
  uint16_t defblacklevel = 0;      // 8-bit scale
  int32_t deftectarget = 0;        // 0.1 degC
  int32_t tectargetmin = 0;
  int32_t tectargetmax = 0;
  uint16_t tecvoltagemin = 0;
  uint16_t tecvoltagemax = 0;
  std::array<double, 9> colormatrix{};  // row-major, applied to RGB
  std::array<uint32_t, 3> wbgain{};     // red, green, blue; 256 = 1.0
  uint16_t gainmin = 0;            // percent
  uint16_t gainmax = 0;
  uint16_t defgain = 0;
  uint16_t lightsourcemax = 0;
  uint16_t heatmax = 0;
  uint16_t defheat = 0;
  uint32_t expomin = 0;            // microseconds
  uint32_t expomax = 0;
  uint32_t defexpo = 0;
  // Percentage of the exposure time, milliseconds added, least milliseconds beyond it.
  std::array<uint16_t, 3> triggertimeout{};
  ::LegacyModelInfo legacy{};      // derived: the older public model information
};

// The exported layouts callers compile against.
static_assert(sizeof(::ModelInfo) == 176 && alignof(::ModelInfo) == 8);
static_assert(offsetof(::ModelInfo, flag) == 8 && offsetof(::ModelInfo, maxspeed) == 16 &&
              offsetof(::ModelInfo, preview) == 20 && offsetof(::ModelInfo, still) == 24 &&
              offsetof(::ModelInfo, maxfanspeed) == 28 && offsetof(::ModelInfo, ioctrol) == 32 &&
              offsetof(::ModelInfo, xpixsz) == 36 && offsetof(::ModelInfo, ypixsz) == 40 &&
              offsetof(::ModelInfo, res) == 44 && offsetof(::ModelInfo, reserved) == 172);
static_assert(sizeof(::LegacyModelInfo) == 152);
static_assert(offsetof(::LegacyModelInfo, flag) == 8 &&
              offsetof(::LegacyModelInfo, maxspeed) == 12 &&
              offsetof(::LegacyModelInfo, preview) == 16 &&
              offsetof(::LegacyModelInfo, still) == 20 && offsetof(::LegacyModelInfo, res) == 24);
static_assert(sizeof(::OstrelResolution) == 8);

}  // namespace ostrel
