// The shared bodies the later uncooled drivers (groups D, E and F) take from other groups,
// under the names those drivers use for them. Every name here is an alias: a reference to
// the owner's form or table, or a thin call of the owner's body with the values the name
// stands for. Nothing is computed here that the owner does not compute.
//
// Where the owner keeps a body under another name, the comment names it.
#pragma once

#include <cstdint>

#include "base/sensor/capability.h"
#include "base/sensor/register_port.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_temperature.h"
#include "models/common/cm2805_driver.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm2814_timing.h"
#include "models/common/family_2048_variant_3.h"
#include "models/common/family_3200_io.h"
#include "models/common/gain_12fe.h"
#include "models/common/io_family_sensor_controls.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_line_design.h"
#include "models/common/io_line_isp.h"
#include "models/common/io_series.h"
#include "models/common/onboard_isp_bodies.h"
#include "models/common/open_forms.h"
#include "models/common/uncooled_model.h"
#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "models/common/model_1457.h"
#include "models/common/model_14d9.h"
#include "models/common/model_150f.h"
#include "models/common/cud17_bodies.h"
#include "models/common/model_13b3.h"

namespace ostrel::models::uncooled_d {

// ---- Opens -------------------------------------------------------------------------------
// The chip-id poll of the frame (RunOpen): a read every 100 ms, the mismatch line per wrong
// answer, the time-out line and 0x8007001F from 2000 ms on, the private flag 0x80000 taking
// any answer. What follows a match differs, and whether the open answers the version read.

// Version word at 0xFE00 after a match at 0xFF00; the read's result answered.
inline constexpr OpenTailStep kTailFe00[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
// The feature byte (request 0x10), then the version word.
inline constexpr OpenTailStep kTailByteFe00[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
inline constexpr OpenTailStep kTailFeff[] = {{.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};

inline constexpr OpenForm kOpenFf00Fe00{.chip_reg = 0xFF00, .tail = kTailFe00};
inline constexpr OpenForm kOpenFf00ByteFe00{.chip_reg = 0xFF00, .tail = kTailByteFe00};
inline constexpr OpenForm kOpenFfffFeff{.chip_reg = 0xFFFF, .tail = kTailFeff};

// One named open: the identity it waits for and its form.
struct ServiceOpen {
  uint16_t chip_id;
  const OpenForm& form;
};

inline constexpr ServiceOpen OpenUSB541A{0x541A, kOpenFf00Fe00};
inline constexpr ServiceOpen OpenUSB1200{0x1200, kOpenFf00Fe00};
inline constexpr ServiceOpen OpenUSB174AB{0x174A, kOpenFf00Fe00};
inline constexpr ServiceOpen OpenUSB428A{0x428A, kOpenFf00ByteFe00};
inline constexpr ServiceOpen OpenUSB585A{0x585A, kOpenFf00ByteFe00};
inline constexpr ServiceOpen OpenUSB492A{0x492A, kOpenFf00ByteFe00};
// The 0x485A board's open of uncooled group B: feature byte, then the version at 0xFEFF.
inline constexpr ServiceOpen OpenUSB485A{uncooled_b::kChipId485A, uncooled_b::kOpenUsb485A};
inline constexpr ServiceOpen OpenUSB287A{0x287A, uncooled_b::kOpenUsb485A};
inline constexpr ServiceOpen OpenUSB426A{0x426A, uncooled_b::kOpenUsb485A};
// The version at 0xFEFF after a match at 0xFFFF, its read answered (the group-A camera on
// the same sensor answers 0 whatever the read did: its own form, kOpenUsb174a).
inline constexpr ServiceOpen OpenUSB174A{0x174A, kOpenFfffFeff};
// Group 2's open of the 0x1291 boards at 0xFFFF: the feature byte only; 0 answered.
inline const ServiceOpen OpenUSB1291{0x1291, group2::kOpen1291Extended};

// ---- Capability words --------------------------------------------------------------------
// GetCaps<word>: the word, plus the USB base's bits (0x10000 from model flag bit 56, 0x20000
// from a feature byte of 56 or more): UsbDefaultCaps | the word, as CUsb::GetCaps | the
// frame row's caps give it.
template <uint32_t kWord>
constexpr uint32_t GetCapsOf(uint64_t model_flags, uint8_t feature_level) {
  return UsbDefaultCaps(model_flags, feature_level) | kWord;
}
inline constexpr auto GetCaps00000001 = GetCapsOf<0x00000001>;
inline constexpr auto GetCaps30000003 = GetCapsOf<0x30000003>;
inline constexpr auto GetCaps30000023 = GetCapsOf<0x30000023>;
inline constexpr auto GetCaps30000043 = GetCapsOf<0x30000043>;
inline constexpr auto GetCaps30000803 = GetCapsOf<0x30000803>;
inline constexpr auto GetCaps30004803 = GetCapsOf<0x30004803>;
inline constexpr auto GetCaps30080043 = GetCapsOf<0x30080043>;
inline constexpr auto GetCaps3000442B = GetCapsOf<0x3000442B>;

// ---- Frame-rate bounds -------------------------------------------------------------------
// Bounds of the precise value (0.1 frames per second): group 1's MaxPreciseOf (K over the
// shortest frame times the line length, the product in 64 bits, 0 for a zero divisor) and
// MinPreciseOf (K over the reference line times the longest frame, plus 1; 1 for a zero
// divisor). The names say K; their arguments are the driver's members the Part names.
template <uint32_t kK>
uint32_t MaxFrameRateBody(uint32_t min_frame, uint32_t line_length) {
  return MaxPreciseOf(kK, min_frame, line_length);
}
template <uint32_t kK, uint64_t kLongestFrame>
uint32_t MinFrameRateBody(uint32_t reference_line) {
  return MinPreciseOf(kK, reference_line, kLongestFrame);
}
// Over the shortest frame (or VMAX floor) and the current line length.
inline constexpr auto MaxFrameRate240M = MaxFrameRateBody<240000000>;
inline constexpr auto MaxFrameRate270M = MaxFrameRateBody<270000000>;
inline constexpr auto MaxFrameRate480M = MaxFrameRateBody<480000000>;
inline constexpr auto MaxFrameRate500MFloor = MaxFrameRateBody<500000000>;
inline constexpr auto MaxFrameRate720M = MaxFrameRateBody<720000000>;
inline constexpr auto MaxFrameRate742M = MaxFrameRateBody<742500000>;
// The bandwidth-scaled frame length over a fixed line of 534 clocks.
inline uint32_t MaxFrameRate500M(uint32_t frame_lines) { return MaxPreciseOf(500000000, frame_lines, 534); }
// The I/O part's clock (MHz) x 10,000,000 over the shortest frame times the line length.
inline uint32_t MaxFrameRateClock(double clock_mhz, uint32_t min_frame, uint32_t line_length) {
  return MaxPreciseOf(uint32_t(clock_mhz * 10000000.0), min_frame, line_length);
}
// Over the reference (base) line length times the longest frame the registers hold.
inline constexpr auto MinFrameRate240M = MinFrameRateBody<240000000, 0xFFFFFFFE>;
inline constexpr auto MinFrameRate270M = MinFrameRateBody<270000000, 131070>;
// The Part takes line base x 0x0FFFFFFD in 32 bits; the product is kept whole here, which
// answers the same 1 for every line base of its drivers (800, 1268, 2536).
inline constexpr auto MinFrameRate480M = MinFrameRateBody<480000000, 0x0FFFFFFD>;
inline constexpr auto MinFrameRate500MBase = MinFrameRateBody<500000000, 65529>;
inline constexpr auto MinFrameRate720M = MinFrameRateBody<720000000, 32764>;
inline constexpr auto MinFrameRate742M = MinFrameRateBody<742500000, 0xFFFFFE>;
inline uint32_t MinFrameRate4085(double clock_mhz, uint32_t reference_line) {
  return MinPreciseOf(uint32_t(clock_mhz * 10000000.0), reference_line, 4085);
}

// ---- On-chip thermometers ----------------------------------------------------------------
// ReadSensorTemperature of the base over the set-up writes and the two byte reads.
inline HRESULT ReadTemp111E(RegisterPort& port, int16_t* out) {
  return ReadSensorTemperature(port, out, kOnChipTemperature1002);
}
inline HRESULT ReadTemp128A(RegisterPort& port, int16_t* out) {
  return ReadSensorTemperature(port, out, kOnChipTemperature1007);
}
inline HRESULT ReadTemp301E(RegisterPort& port, int16_t* out) {
  return ReadSensorTemperature(port, out, kOnChipTemperature301E);
}

// ---- Real-time words ---------------------------------------------------------------------
// The I/O-line design's real-time word (uncooled_a::SetDdrRealtimeIoLine): 0 when on, else
// the ring depth the last frame-memory set-up kept. The names differ only in whose ring
// count they pass and, for DdrRealtimeByFrames, the register.
template <uint16_t kReg>
HRESULT DdrRealtimeWord(RegisterPort& port, uint8_t on, uint16_t ring_depth) {
  return uncooled_a::SetDdrRealtimeIoLine(port, on, ring_depth, kReg);
}
inline constexpr auto DdrRealtimeFrames = DdrRealtimeWord<0xB600>;
inline constexpr auto DdrRealtimeFramesB = DdrRealtimeWord<0xB600>;
inline constexpr auto DdrRealtimeFramesC = DdrRealtimeWord<0xB600>;
inline constexpr auto DdrRealtimeByPeriod = DdrRealtimeWord<0xB600>;
inline constexpr auto DdrRealtimeByField = DdrRealtimeWord<0xB600>;
inline constexpr auto DdrRealtimeByFrames = DdrRealtimeWord<0x5000>;
// The cooled group-A word: 0xB600 = 1 when on, else 0 (uncooled_a::SetDdrRealtimeB600).
inline HRESULT DdrRealtimeFlag(RegisterPort& port, bool on) { return uncooled_a::SetDdrRealtimeB600(port, on ? 1 : 0); }

// ---- Frame-memory flush ------------------------------------------------------------------
// DdrFlushQuiet: the base's own name (sensor_service.h), DdrFlush without its trace line.

// ---- Processor state ---------------------------------------------------------------------
// The first 32-bit word all ones, count 2 (onboard_isp::IspStateOf).
inline IspStateList IspStateAllOnes() { return onboard_isp::IspStateOf({.count = 2, .set_words = 2}); }

// The switchable processor's record of the cooled 3200 x 2200 I/O board: one 32-bit word
// 0xFFFE0000, count 2.
using cooled_b::IspStateFFFE0000;

// ---- Revision words ----------------------------------------------------------------------
// FirmwareRevisionReadFEFF: the base's ReadFpgaVersion, 0xFEFF read on every call. The word
// kept at open (FirmwareRevisionWord) is the cooled frame's ReadFpgaVersion of the driver.
inline HRESULT FirmwareRevisionReadFEFF(RegisterPort& port, uint16_t* version) { return ReadFpgaVersion(port, version); }

// ---- Gain, level and sensor bodies -------------------------------------------------------
// Camera 12FE's gain code and the cooled sensor-variant-3 model's seven analogue gain steps
// (which camera 12FC takes as they are) keep these names.
using uncooled_b::GainToCodeTable;
using cooled_d::GainToStep;
// The gain pairs 0x1008 / 0x1007 of GainToCodeTable's code (the HDR conversion gain's
// fixed pair), which the driver sends as one bulk pair request: uncooled_b::GainList12FE.
inline HwList SetGain1008(uint16_t gain_percent, bool hdr) { return uncooled_b::GainList12FE(gain_percent, hdr); }
// The level range's two pixel counts of a window: uncooled_b::SplitArea.
inline uncooled_b::AreaSplit LevelRangeCounts(const RoiRect& window) { return uncooled_b::SplitArea(window); }
// Sensor register 0x3034 = 1 for high conversion gain, else 0: the onboard-processor
// camera's SetConversionGainTb20.
inline HRESULT ConvGain3034(CUsb& usb, uint8_t on) { return onboard_isp::SetConversionGainTb20(usb, on); }
// 0x1007 = 0x1001 for high conversion gain, else 0x1000: the bridge sensors' body
// (uncooled_c::ConvGain1007, model_150f.h).
using uncooled_c::ConvGain1007;
// Group 2's sensor black level byte for 0x3042 and its stop list 0x3033 = 0x10.
using group2::BlackLevel3042;
inline StepList StandbyI2C3033() { return group2::StandbyI2c3033(); }
// Uncooled group C's 27 MHz line count and its window and frame-memory bodies keep their
// names there: ExpoTimeToLines1 (model_1457.h), ConfigDdrFrames5 (model_14d9.h).
using uncooled_c::ConfigDdrFrames5;
// SetSensorWindow2's list (uncooled_c::SensorWindow2List) with the crop words these drivers
// name: 0x0A00 = 1 and 0x0B00 = 22 in the full readout, 0x0B00 = y + 16 in the binned one
// (camera 14D9 crops the binned readout at y + 14). The driver sends it as one bulk list,
// then ConfigDdrFrames5 and DdrFlush.
inline constexpr uncooled_c::Window2Offsets kSetSensorWindow2Offsets{.full_x = 1, .full_y = 22, .binned_y = 16};
inline HwList SetSensorWindow2List(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  return uncooled_c::SensorWindow2List(index, w, h, x, y, kSetSensorWindow2Offsets);
}
using uncooled_c::ExpoTimeToLines1;

// ---- Group D's frame memory -------------------------------------------------------------
// ConfigDdrFrames6: the 1920 x 1200 FPGA-timed cameras' ring for every firmware revision
// (one bulk of pairs, its failure not reported) and the blocks at 0x5C00 / 0x5E00, whose
// last write answers: this folder's ConfigDdrFrames (cud17_bodies.h). SetFrameTiming6 is
// camera 12A3's SetBandwidth over it (line length 0x8000).
inline HRESULT ConfigDdrFrames6(RegisterPort& port, uint16_t width, uint16_t height, bool deep, bool realtime,
                                uint16_t& ring_depth) {
  return ConfigDdrFrames(port, width, height, deep, realtime, ring_depth);
}

// ---- Group 2's line packing, frame timing and conversion gain ----------------------------
// 0x5A00 = rest x 256 + whole blocks, 0x5C00 / 0x5E00 = blocks per line x height, low and
// high half: group2::LinePackingList.
inline HwList SetLinePacking(uint32_t width, uint32_t height, bool deep) {
  return group2::LinePackingList(width, height, deep);
}
// The values SetFrameTiming1 writes (minimum frame, reference and current line length,
// the 0xEC28 transfer word) by readout index, record and depth: group2::FrameTiming1Of.
// The writes and the frame-rate step are the group-2 driver's (Cm2811Driver::SetFrameTiming1).
inline group2::Cm2811FrameTiming SetFrameTiming1(const group2::Cm2811TimingInputs& in) {
  return group2::FrameTiming1Of(in);
}
// The 0x1000 word of the conversion gain by the 12-bit inverse gain code of the current
// gain: group2::ConversionGainWord.
inline uint16_t ConvGain1000(uint32_t gain_percent, bool on) {
  return group2::ConversionGainWord(gain_percent, on ? 1 : 0);
}

}  // namespace ostrel::models::uncooled_d
