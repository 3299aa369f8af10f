// The camera options kept by the device part, the pipeline base and the image
// pipeline, as data: the same row form as the object's own options
// (camera_options.h), each row naming the part it reaches, its feature test and the
// operations that read, check and apply its value (camera_options_device.cpp).
#pragma once

#include <cstdint>

#include "base/plbase/plbase.h"
#include "base/sensor/capability.h"
#include "device/camera/camera_options.h"

// Declared outside the namespace on purpose of lookup: inside ostrel this line would declare a
// different type, and OptionContext::model could not take a pointer to the global one.
struct ModelInfo;

namespace ostrel {

// BaseImpl, Cam and Implcfg are held by reference only, so their declarations are enough here. The
// source files that call into them include the full headers.
class BaseImpl;
class Cam;
class Implcfg;
class PlBase;
class Pipeline;

// What the operations of one put_Option or get_Option call reach.
struct OptionContext {
  // For the operations that go back through the camera object itself, such as load_Preset in
  // PutFactory and put_Fan in PutFan. The context borrows it and must not outlive it.
  BaseImpl& camera;
  // The device part, reached directly. It may be closed: operations that must store a value in any
  // case test IsOpen before they write to it, as PutTestPattern does.
  Cam& device;
  // Rows with .part = kPartBase have this tested beforehand, so their operations dereference it at
  // once. An operation whose row names no part must not count on it.
  PlBase* base;  // null: the model has no pipeline base
  Implcfg& config;
  // May be null. The flag tests cope with that through flags(); an operation that reads another
  // field has to test the pointer first, as GetDemosaic does before it reads still.
  const ModelInfo* model;
  // A copy taken for this call: it does not follow a start or stop that happens while the
  // operation runs.
  bool started;
  // Only the rows marked kOptionIndexed give it a meaning. Identifier 0x01000003 belongs to row
  // 0x01000000 with index 3.
  uint32_t index;  // the low 24 bits of an indexed identifier
  // Can be null although the base exists. Rows with .part = kPartPipeline have it tested
  // beforehand; PutByteOrder and GetSequencerGain belong to rows that ask for the base alone, and
  // test it themselves.
  PipelineRef pipeline() const;
  uint64_t flags() const;
  // The position must lie in 0-63, since a longer shift of a uint64_t is undefined. The shift
  // binds tighter than the &, so flag(12) is true for a flag word of 0x1000.
  bool flag(int bit) const { return (flags() >> bit & 1) != 0; }
  // Asked of the device on each call, whereas flags() comes from the model. A feature can
  // therefore be tested on either side, or on both.
  uint32_t caps() const;
};

namespace option_ops {
// A test of this kind fills a row's .has, for a condition that one .model_bit or one .caps mask
// cannot state: here a sensor deeper than 8 bits.
bool HasDeepFormats(const OptionContext&);
bool HasBaseBlackLevel(const OptionContext&);
// Needs one model bit set and another one clear, which a row's single .model_bit cannot say; hence
// a .has test for row 46.
bool HasBandwidth(const OptionContext&);
bool HasGainRange(const OptionContext&);
bool IsNetwork(const OptionContext&);

// Checks take the value by reference because they may rewrite it for the put: CheckBitDepth turns
// a switch into a format, CheckBlackLevel scales, CheckCds replaces -1. They answer S_OK, S_FALSE
// when there is nothing to change, or a failure code.
HRESULT CheckBitDepth(const OptionContext&, int32_t&);
// Tests nothing itself, so it relies on the check of whichever row calls it, 6 or 26, having run
// first.
HRESULT PutPixelFormat(const OptionContext&, int32_t);
HRESULT GetBitDepth(const OptionContext&, int32_t&);
HRESULT CheckPixelFormat(const OptionContext&, int32_t&);
HRESULT GetPixelFormat(const OptionContext&, int32_t&);
HRESULT CheckRotate(const OptionContext&, int32_t&);
// The row carries kOptionRestartOnSwap where the format rows carry kOptionRestart. Going between 0
// or 180 and 90 or 270 exchanges width and height; going from 0 to 180 keeps the frame's
// dimensions.
HRESULT PutRotate(const OptionContext&, int32_t);
HRESULT GetRotate(const OptionContext&, int32_t&);
HRESULT CheckByteOrder(const OptionContext&, int32_t&);
HRESULT PutByteOrder(const OptionContext&, int32_t);
HRESULT GetByteOrder(const OptionContext&, int32_t&);

HRESULT CheckBlackLevel(const OptionContext&, int32_t&);
// Belongs to identifier 0x80000015, which is 21 (0x15) with bit 31 set. Both rows share
// PutBlackLevel and differ only in their check and get, so the put must receive sensor units from
// either.
HRESULT CheckBlackLevelRaw(const OptionContext&, int32_t&);
HRESULT PutBlackLevel(const OptionContext&, int32_t);
HRESULT GetBlackLevel(const OptionContext&, int32_t&);
HRESULT GetBlackLevelRaw(const OptionContext&, int32_t&);

// PutUpsideDown and PutMultithread write one byte of the base, without a lock and without telling
// the pipeline. That goes with the kOptionStoppedOnly of their rows; dropping the rule would mean
// adding the missing notice here.
HRESULT PutUpsideDown(const OptionContext&, int32_t);
HRESULT GetUpsideDown(const OptionContext&, int32_t&);
HRESULT PutMultithread(const OptionContext&, int32_t);
HRESULT GetMultithread(const OptionContext&, int32_t&);
// Rows 13 and 14 have no kOptionStoppedOnly, so these puts may meet a running stream and apply the
// change themselves once it is stored.
HRESULT PutColorMatrixOn(const OptionContext&, int32_t);
HRESULT GetColorMatrixOn(const OptionContext&, int32_t&);
HRESULT PutWbGainOn(const OptionContext&, int32_t);
HRESULT GetWbGainOn(const OptionContext&, int32_t&);
// Row 95 names no part, since the configuration is reached by reference and needs neither base nor
// pipeline.
HRESULT PutIsp(const OptionContext&, int32_t);
HRESULT GetIsp(const OptionContext&, int32_t&);

// Option 18 overwrites what options 19 and 20 set one by one: after 19 = 1 and 20 = 3, putting 18
// = 2 leaves both at 2.
HRESULT PutDemosaic(const OptionContext&, int32_t);
// Can fail although the pipeline is there: with video 1 and still 3 on a model that has still
// resolutions there is no single answer, and E_INVALIDARG comes back. Options 19 and 20 can still
// be read.
HRESULT GetDemosaic(const OptionContext&, int32_t&);
HRESULT PutDemosaicVideo(const OptionContext&, int32_t);
HRESULT GetDemosaicVideo(const OptionContext&, int32_t&);
HRESULT PutDemosaicStill(const OptionContext&, int32_t);
HRESULT GetDemosaicStill(const OptionContext&, int32_t&);
// The row's .max of 3 fits models with an adjustable gain only; the narrower answer for the others
// has to come from this check.
HRESULT CheckAePolicy(const OptionContext&, int32_t&);
HRESULT PutAePolicy(const OptionContext&, int32_t);
HRESULT GetAePolicy(const OptionContext&, int32_t&);
// Row 41 has no check of its own, so its range of 2-64 is what stands between the caller and the
// stored field.
HRESULT PutAeThreshold(const OptionContext&, int32_t);
HRESULT GetAeThreshold(const OptionContext&, int32_t&);
// The row admits values up to 1000, which do not fit in 8 bits. Since the store casts without a
// test, the field behind this option has to be wider than a byte.
HRESULT PutExpoTimeDamp(const OptionContext&, int32_t);
HRESULT GetExpoTimeDamp(const OptionContext&, int32_t&);
HRESULT PutExpoGainDamp(const OptionContext&, int32_t);
HRESULT GetExpoGainDamp(const OptionContext&, int32_t&);
// The value is an unsigned 32-bit pattern carried in a signed parameter; hence INT32_MIN as the
// row's lower bound and %u in its trace.
HRESULT PutOverPolicy(const OptionContext&, int32_t);
HRESULT GetOverPolicy(const OptionContext&, int32_t&);

// Read only: rows 44 and 50 have no .put and state E_NOTIMPL as the answer to one.
HRESULT GetMaxPrecise(const OptionContext&, int32_t&);
HRESULT GetMinPrecise(const OptionContext&, int32_t&);
// The bounds are asked of the base on each call and are no constants, so row 45 cannot state them
// and opens its own range instead.
HRESULT CheckPrecise(const OptionContext&, int32_t&);
HRESULT PutPrecise(const OptionContext&, int32_t);
HRESULT GetPrecise(const OptionContext&, int32_t&);
// Shares m_bandwidth_mode with PutPrecise: a put of either option sets it to 1, and neither sets
// it back.
HRESULT PutBandwidth(const OptionContext&, int32_t);
HRESULT GetBandwidth(const OptionContext&, int32_t&);

// Nothing is kept on this side: the put hands the mode to the device and GetSequencerOn asks the
// device again, so row 51 needs the capability but no base.
HRESULT PutSequencerOn(const OptionContext&, int32_t);
HRESULT GetSequencerOn(const OptionContext&, int32_t&);
// Has to precede the steps: it sets the list lengths that CheckSequencerTime and
// CheckSequencerGain measure an index against. A count of 1 leaves step 0 only.
HRESULT PutSequencerNumber(const OptionContext&, int32_t);
HRESULT GetSequencerNumber(const OptionContext&, int32_t&);
HRESULT CheckSequencerTime(const OptionContext&, int32_t&);
// Identifier 0x01000000 is step 0 and changes the exposure time in force; 0x01000001 is the first
// entry of the list.
HRESULT PutSequencerTime(const OptionContext&, int32_t);
HRESULT GetSequencerTime(const OptionContext&, int32_t&);
HRESULT CheckSequencerGain(const OptionContext&, int32_t&);
// As with the times, index 0 is not a list entry: it sets the gain in force through SetExpoGain.
HRESULT PutSequencerGain(const OptionContext&, int32_t);
HRESULT GetSequencerGain(const OptionContext&, int32_t&);
// To be put before the positions, because CheckMotorPos refuses an index at or above the number of
// entries. The row's range of 1-20 keeps the cast to a list length positive.
HRESULT PutMotorNumber(const OptionContext&, int32_t);
HRESULT GetMotorNumber(const OptionContext&, int32_t&);
HRESULT CheckMotorPos(const OptionContext&, int32_t&);
HRESULT PutMotorPos(const OptionContext&, int32_t);
HRESULT GetMotorPos(const OptionContext&, int32_t&);
// The row's bound of 0xFFFF means at most 65535 entries of 8 bytes, about 512 KB. A count of 0
// empties the list, after which CheckTimedTriggerEntry refuses each index.
HRESULT PutTimedTriggerNum(const OptionContext&, int32_t);
HRESULT GetTimedTriggerNum(const OptionContext&, int32_t&);
HRESULT CheckTimedTriggerEntry(const OptionContext&, int32_t&);
HRESULT PutTimedTriggerLow(const OptionContext&, int32_t);
HRESULT GetTimedTriggerLow(const OptionContext&, int32_t&);
// The order for an entry is number, low half, high half. This put sends the complete 64-bit time,
// so a low half put afterwards stays in the list until the high half is put again.
HRESULT PutTimedTriggerHigh(const OptionContext&, int32_t);
HRESULT GetTimedTriggerHigh(const OptionContext&, int32_t&);

// Row 0x1001 names no part and no capability: the value goes straight to the device, and the
// device's result is the answer.
HRESULT PutDigitalGain(const OptionContext&, int32_t);
HRESULT GetDigitalGain(const OptionContext&, int32_t&);
// Write only, like PutHdrGain, PutDefectHw and PutDefectSw: their rows have no .get and state
// E_INVALIDARG as the answer to a read.
HRESULT PutFpncHw(const OptionContext&, int32_t);
// One 32-bit value carries two 16-bit gains; kOptionHalves and the two %hu of the row's trace
// belong together and have to change together.
HRESULT PutHdrGain(const OptionContext&, int32_t);
// Correction inside the device, so the row asks for a capability. PutDefectSw works in the image
// pipeline, so its row asks for that part instead.
HRESULT PutDefectHw(const OptionContext&, int32_t);
HRESULT PutDefectSw(const OptionContext&, int32_t);
HRESULT PutFactory(const OptionContext&, int32_t);
// Gates rows 92 and 93 alike: a device that reports 0 offers neither the maximum nor the level.
bool HasOverclock(const OptionContext&);
// Goes through the camera's own put_Fan and not to the base, so the option and a direct call take
// one path.
HRESULT PutFan(const OptionContext&, int32_t);
HRESULT GetFan(const OptionContext&, int32_t&);
HRESULT PutTestPattern(const OptionContext&, int32_t);
HRESULT GetTestPattern(const OptionContext&, int32_t&);
// The row's minimum is 500, so 0 is refused as well: this option cannot switch the timeout off.
HRESULT PutNoPacketTimeout(const OptionContext&, int32_t);
HRESULT GetNoPacketTimeout(const OptionContext&, int32_t&);
// Stands as the .check of rows 105 and 117, whose puts take a byte and which state no range of
// their own.
HRESULT LowByte(const OptionContext&, int32_t&);
// The highest value depends on the model, 2 with flag bit 35 or 56 and otherwise 1, so row 25
// states no .max.
HRESULT CheckCg(const OptionContext&, int32_t&);
HRESULT PutCg(const OptionContext&, int32_t);
HRESULT GetCg(const OptionContext&, int32_t&);
HRESULT PutDenoise(const OptionContext&, int32_t);
HRESULT GetDenoise(const OptionContext&, int32_t&);
// Row 74 asks for the pipeline although the put goes through the base, because GetAePercent reads
// the value from the pipeline's settings.
HRESULT PutAePercent(const OptionContext&, int32_t);
HRESULT GetAePercent(const OptionContext&, int32_t&);
HRESULT PutAeInTrigger(const OptionContext&, int32_t);
HRESULT GetAeInTrigger(const OptionContext&, int32_t&);
HRESULT PutLowPower(const OptionContext&, int32_t);
HRESULT GetLowPower(const OptionContext&, int32_t&);
HRESULT PutReadout(const OptionContext&, int32_t);
HRESULT GetReadout(const OptionContext&, int32_t&);
HRESULT PutTriggerCancel(const OptionContext&, int32_t);
HRESULT GetTriggerCancel(const OptionContext&, int32_t&);
HRESULT PutBitRange(const OptionContext&, int32_t);
HRESULT GetBitRange(const OptionContext&, int32_t&);
HRESULT CheckCds(const OptionContext&, int32_t&);
HRESULT PutCds(const OptionContext&, int32_t);
HRESULT GetCds(const OptionContext&, int32_t&);
HRESULT GetOverclockMax(const OptionContext&, int32_t&);
HRESULT CheckOverclock(const OptionContext&, int32_t&);
HRESULT PutOverclock(const OptionContext&, int32_t);
HRESULT GetOverclock(const OptionContext&, int32_t&);
// The codes 0xFF000001-0xFF0000FF are negative as int32_t (0xFF000001 is -16777215); hence
// INT32_MIN as the row's lower bound. An average over 10 frames is asked for with 0xFF00000A,
// which has to be told from the -1 that forgets the reference.
HRESULT PutFfc(const OptionContext&, int32_t);
HRESULT GetFfc(const OptionContext&, int32_t&);
HRESULT PutDfc(const OptionContext&, int32_t);
HRESULT GetDfc(const OptionContext&, int32_t&);
// Works in the pipeline, by row 103. PutFpncHw of row 0x1003 hands its value to the device; the
// two are separate options.
HRESULT PutFpnc(const OptionContext&, int32_t);
HRESULT GetFpnc(const OptionContext&, int32_t&);

// Frame memory (realtime_slots.cpp).
bool HasDdrDepth(const OptionContext&);
// The answer 1 is S_FALSE, which SUCCEEDED accepts: the value is kept but has not reached the
// device yet. A caller that needs it in force has to look at the code itself.
HRESULT PutDdrDepth(const OptionContext&, int32_t);
HRESULT GetDdrDepth(const OptionContext&, int32_t&);

// Cooler and heater (camera_options_thermal.cpp).
HRESULT PutTec(const OptionContext&, int32_t);
HRESULT GetTec(const OptionContext&, int32_t&);
// The row states no range, so the limits come from here, and they have to allow for negative
// targets: in steps of 0.1 degC, -10 degC is -100.
HRESULT CheckTecTarget(const OptionContext&, int32_t&);
HRESULT PutTecTarget(const OptionContext&, int32_t);
HRESULT GetTecTarget(const OptionContext&, int32_t&);
// Gives the top of the range for option 55 and is worth reading first, since that row states no
// maximum. Row 54 itself refuses a put with E_INVALIDARG.
HRESULT GetHeatMax(const OptionContext&, int32_t&);
HRESULT CheckHeat(const OptionContext&, int32_t&);
HRESULT PutHeat(const OptionContext&, int32_t);
HRESULT GetHeat(const OptionContext&, int32_t&);
// A command more than a setting: the trace of row 47 has no place for a value, which goes with its
// kOptionNoValue.
HRESULT PutReload(const OptionContext&, int32_t);
HRESULT ReadReload(const OptionContext&, int32_t&);
// Strength 100, radius 3 and threshold 5 are put as 5 << 24 | 3 << 16 | 100 = 0x05030064. A
// threshold of 128 or more sets the sign bit, so the row's lower bound has to be INT32_MIN.
HRESULT PutSharpening(const OptionContext&, int32_t);
HRESULT GetSharpening(const OptionContext&, int32_t&);

// Pipeline mode bits (internal_slots.cpp).
HRESULT PutLinear(const OptionContext&, int32_t);
HRESULT GetLinear(const OptionContext&, int32_t&);

// Curve, output format, cooler voltage, focus, low noise, power, global reset, light
// source, heartbeat (camera_options_sensor.cpp).
HRESULT CheckCurve(const OptionContext&, int32_t&);
HRESULT PutCurve(const OptionContext&, int32_t);
HRESULT GetCurve(const OptionContext&, int32_t&);
HRESULT CheckRgb(const OptionContext&, int32_t&);
// Changes the size of a pixel: 3 bytes for RGB24, 6 for RGB48, 4 for RGB32, 1 and 2 for the grey
// formats, 8 for RGB64. Frame buffers have to be sized for the format that the next start takes.
HRESULT PutRgb(const OptionContext&, int32_t);
HRESULT GetRgb(const OptionContext&, int32_t&);
HRESULT GetTecVoltage(const OptionContext&, int32_t&);
HRESULT CheckTecVoltageMax(const OptionContext&, int32_t&);
HRESULT PutTecVoltageMax(const OptionContext&, int32_t);
HRESULT GetTecVoltageMax(const OptionContext&, int32_t&);
// The value carries nothing, as with PutResetSensor: both rows accept negative numbers, have no
// place for a value in their trace, and refuse a read.
HRESULT PutDeviceReset(const OptionContext&, int32_t);
HRESULT PutFocusPos(const OptionContext&, int32_t);
HRESULT GetFocusPos(const OptionContext&, int32_t&);
HRESULT PutLowNoise(const OptionContext&, int32_t);
HRESULT GetLowNoise(const OptionContext&, int32_t&);
HRESULT GetPower(const OptionContext&, int32_t&);
// Row 58 has no kOptionSameIsFalse, unlike the low noise row beside it, so the row does not filter
// out an unchanged value before this put.
HRESULT PutGlobalReset(const OptionContext&, int32_t);
HRESULT GetGlobalReset(const OptionContext&, int32_t&);
HRESULT PutDefectPixel(const OptionContext&, int32_t);
HRESULT GetDefectPixel(const OptionContext&, int32_t&);
// A twin of GetHeatMax, but its row refuses a put with E_NOTIMPL where the heater's says
// E_INVALIDARG. Callers can see the difference, so merging the two rows would change an answer.
HRESULT GetLightSourceMax(const OptionContext&, int32_t&);
HRESULT CheckLightSource(const OptionContext&, int32_t&);
HRESULT PutLightSource(const OptionContext&, int32_t);
HRESULT GetLightSource(const OptionContext&, int32_t&);
// Values 1-99 are refused while 0 is accepted; a single .min and .max pair cannot express that
// gap, so the row needs a check.
HRESULT CheckHeartbeat(const OptionContext&, int32_t&);
// A level the pipeline base keeps up to a model maximum and writes once the device is
// open (heater, light source): refused outside 0..maximum; unchanged while started, 1.
struct LevelSetting {
  // A pointer to member and not a number: the ceiling is looked up in the record of the model at
  // hand, so one LevelSetting serves all models.
  uint16_t ModelRecord::*max;
  // Where the base keeps the level. It has 16 bits, so a request must be bounded before it is
  // narrowed to this type.
  uint16_t PlBase::*level;
  // The base's own setter for this level; its result is an HRESULT like that of the option
  // operations.
  HRESULT (PlBase::*set)(uint16_t);
};
// Takes the request by value, so unlike a row's check it cannot rewrite it. With a model maximum
// of 5, levels 0-5 lie within the range and 6 is refused.
HRESULT CheckLevel(const OptionContext&, const LevelSetting&, int32_t value);
// The extra LevelSetting parameter keeps this from fitting a row's .put, so each level option
// needs a wrapper with the plain signature that passes its own setting.
HRESULT PutLevel(const OptionContext&, const LevelSetting&, int32_t level);
HRESULT PutHeartbeat(const OptionContext&, int32_t);
HRESULT GetHeartbeat(const OptionContext&, int32_t&);

// Open result, flush, frame counts, configuration dump, packet count: the camera
// object's own state (camera_options_object.cpp).
HRESULT GetOpenResult(const OptionContext&, int32_t&);
// The bits combine: mode 3 drops the frames in both places, mode 2 only the queued ones and leaves
// the device's memory alone.
HRESULT PutFlush(const OptionContext&, int32_t);
HRESULT GetDroppedFrames(const OptionContext&, int32_t&);
bool HasConfigSource(const OptionContext&);
HRESULT CheckDumpCfg(const OptionContext&, int32_t&);
HRESULT PutDumpCfg(const OptionContext&, int32_t);
HRESULT GetDumpCfg(const OptionContext&, int32_t&);
HRESULT GetFrontWaiting(const OptionContext&, int32_t&);
HRESULT GetPacketCount(const OptionContext&, int32_t&);
// Sensor features, readings, delays, HDR, pseudo colour and network settings
// (camera_options_features.cpp).
bool HasLowPowerTime(const OptionContext&);
HRESULT PutAntiShutter(const OptionContext&, int32_t);
HRESULT GetAntiShutter(const OptionContext&, int32_t&);
HRESULT GetChamberHT(const OptionContext&, int32_t&);
HRESULT GetEnvHT(const OptionContext&, int32_t&);
// Delay `which` in the order of the options 78, 79, 82, 83.
HRESULT PutDelayAt(const OptionContext&, size_t which, int32_t);
// `which` is a position and no option number: 2 stands for option 82, because 80 and 81 lie
// between and belong to other features.
HRESULT GetDelayAt(const OptionContext&, size_t which, int32_t&);
// Fixes the position at compile time, so that PutDelay<2> has the two-parameter form a constant
// row can point to. Without it each of the four delays would need a function of its own.
template <size_t kWhich>
HRESULT PutDelay(const OptionContext& ctx, int32_t value) { return PutDelayAt(ctx, kWhich, value); }
template <size_t kWhich>
HRESULT GetDelay(const OptionContext& ctx, int32_t& out) { return GetDelayAt(ctx, kWhich, out); }
// The -1 arrives in the out parameter and is a state, not an error; whether the read worked is
// told by the HRESULT alone.
HRESULT GetAeState(const OptionContext&, int32_t&);
// Two 16-bit limits in one value: 0x00780014 means a minimum of 20 and a maximum of 120.
HRESULT GetTecVoltageRange(const OptionContext&, int32_t&);
HRESULT CheckHighFullwell(const OptionContext&, int32_t&);
HRESULT PutHighFullwell(const OptionContext&, int32_t);
HRESULT GetHighFullwell(const OptionContext&, int32_t&);
// The halves are bounded separately: 0x0064000A is 100 and 10 and lies within the limits, although
// as one number it is 6553610. A plain .max in the row could not express this.
HRESULT CheckDynamicDefect(const OptionContext&, int32_t&);
HRESULT PutDynamicDefect(const OptionContext&, int32_t);
HRESULT GetDynamicDefect(const OptionContext&, int32_t&);
// K = 100 and B = 20 are put as 0x00640014. The special value -1 has 65535 in its high half,
// beyond the largest K of 25500, so it cannot be mistaken for a pair.
HRESULT CheckHdrKb(const OptionContext&, int32_t&);
HRESULT PutHdrKb(const OptionContext&, int32_t);
HRESULT GetHdrKb(const OptionContext&, int32_t&);
// Here too -1 is a request to apply what is stored and not a threshold, so it must be told apart
// before the value is taken as a number.
HRESULT CheckHdrThreshold(const OptionContext&, int32_t&);
HRESULT PutHdrThreshold(const OptionContext&, int32_t);
HRESULT GetHdrThreshold(const OptionContext&, int32_t&);
HRESULT PutHeartbeatMode(const OptionContext&, int32_t);
HRESULT GetHeartbeatMode(const OptionContext&, int32_t&);
HRESULT GetDeviceWord(const OptionContext&, int32_t&);
HRESULT PutResetSensor(const OptionContext&, int32_t);
// Serves the start and the end colour alike. Pure red is 0x00FF0000, or 16711680; the top byte of
// a colour is 0, so a valid one is not negative.
HRESULT CheckPseudoColour(const OptionContext&, int32_t&);
// The accepted values have a gap, 27-254, between the numbered maps and 255, so a range in the row
// would not be enough.
HRESULT CheckPseudoEnable(const OptionContext&, int32_t&);
HRESULT PutPseudoStart(const OptionContext&, int32_t);
HRESULT GetPseudoStart(const OptionContext&, int32_t&);
HRESULT PutPseudoEnd(const OptionContext&, int32_t);
HRESULT GetPseudoEnd(const OptionContext&, int32_t&);
HRESULT PutPseudoEnable(const OptionContext&, int32_t);
HRESULT GetPseudoEnable(const OptionContext&, int32_t&);
HRESULT PutTaillight(const OptionContext&, int32_t);
HRESULT GetTaillight(const OptionContext&, int32_t&);
// The sign chooses the unit: 500 stands for an interval of 500 ms, -30 for 30 frames. The row
// therefore has to let negative values through.
HRESULT PutAwbContinuous(const OptionContext&, int32_t);
HRESULT GetAwbContinuous(const OptionContext&, int32_t&);
// Unlike voltages, target limits can lie below zero. A minimum of -40 degC is -400, or 0xFE70 in
// the low half, so a reader has to sign-extend each half after splitting the value.
HRESULT GetTecTargetRange(const OptionContext&, int32_t&);
HRESULT PutLowPowerTime(const OptionContext&, int32_t);
HRESULT GetLowPowerTime(const OptionContext&, int32_t&);
HRESULT CheckZeroOffset(const OptionContext&, int32_t&);
HRESULT PutZeroOffset(const OptionContext&, int32_t);
HRESULT GetZeroOffset(const OptionContext&, int32_t&);
// Named value `which` of network cameras: "gvcptimeout", "gvcpretry", "gvspwaitpercent".
HRESULT PutNetworkValueAt(const OptionContext&, size_t which, int32_t);
// The index runs further than the three names: rows 0x1007 and 0x1008 use 3 and 4 for the
// simulated losses, so what it selects from needs at least five places.
HRESULT GetNetworkValueAt(const OptionContext&, size_t which, int32_t&);
// As with PutDelay, the argument turns one indexed function into row operations. For positions 3
// and 4 the unit is 1/10000: 250 means a loss of 2.5 percent.
template <size_t kWhich>
HRESULT PutNetworkValue(const OptionContext& ctx, int32_t value) { return PutNetworkValueAt(ctx, kWhich, value); }
template <size_t kWhich>
HRESULT GetNetworkValue(const OptionContext& ctx, int32_t& out) { return GetNetworkValueAt(ctx, kWhich, out); }
HRESULT PutResetSeqTimestamp(const OptionContext&, int32_t);
HRESULT PutMechanicalShutter(const OptionContext&, int32_t);
HRESULT GetMechanicalShutter(const OptionContext&, int32_t&);
HRESULT GetDeviceTiming(const OptionContext&, int32_t&);
HRESULT GetUptime(const OptionContext&, int32_t&);
HRESULT PutSeqTimestampMode(const OptionContext&, int32_t);
HRESULT GetSeqTimestampMode(const OptionContext&, int32_t&);
HRESULT GetPipelineFlag(const OptionContext&, int32_t&);

// The EF lens options (lens_slots.cpp): the camera's lens controller answers them.
HRESULT PutAfMode(const OptionContext&, int32_t);
// Row 37 has neither a .model_bit nor a .has, so a model without such a lens gets its refusal from
// this call and not from the row's tests.
HRESULT GetAfMode(const OptionContext&, int32_t&);
HRESULT GetAfStatus(const OptionContext&, int32_t&);
HRESULT PutLensState(const OptionContext&, int32_t);
}  // namespace option_ops

// Model flag bits 2-4: the models that offer the DDR depth option.
inline constexpr uint64_t kFlagsDdrDepth = 0x1C;

// A bit position for flag() and .model_bit, not a mask like kFlagsDdrDepth; as a mask it would be
// 0x4000000000. HasBandwidth writes the same 38 as a plain number, so a change here has to be
// repeated there.
inline constexpr int kModelBitPrecise = 38;

// clang-format off
inline constexpr OptionRow kDeviceOptions[] = {
    // Pixel format and layout: each change gives frames of another form, so a started
    // stream is restarted around it.
    {.id = 6, .trace = "%s: bitdepth = %d", .rules = kOptionOwnCheck | kOptionRestart,
     .done_trace = "%s: bitdepth, ok", .part = kPartBase, .has = option_ops::HasDeepFormats,
     .check = option_ops::CheckBitDepth, .put = option_ops::PutPixelFormat, .get = option_ops::GetBitDepth},
    {.id = 26, .trace = "%s: pixel format = %d", .min = 0, .max = 18, .rules = kOptionOwnCheck | kOptionRestart,
     .done_trace = "%s: pixel format, ok", .part = kPartBase,
     .check = option_ops::CheckPixelFormat, .put = option_ops::PutPixelFormat, .get = option_ops::GetPixelFormat},
    {.id = 24, .trace = "%s: rotate = %d", .rules = kOptionOwnCheck | kOptionRestartOnSwap,
     .done_trace = "%s: rotate, ok", .part = kPartPipeline,
     .check = option_ops::CheckRotate, .put = option_ops::PutRotate, .get = option_ops::GetRotate},
    {.id = 42, .trace = "%s: byteorder = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse | kOptionRestart,
     .done_trace = "%s: byteorder, ok", .part = kPartBase,
     .check = option_ops::CheckByteOrder, .put = option_ops::PutByteOrder, .get = option_ops::GetByteOrder},
    // Black level: 21 in 8-bit units while an 8-bit format runs on a deeper model, the
    // raw form always in the sensor's own units.
    {.id = 21, .trace = "%s: blacklevel = %d", .rules = kOptionOwnCheck, .model_bit = 22, .part = kPartBase,
     .has = option_ops::HasBaseBlackLevel, .check = option_ops::CheckBlackLevel, .put = option_ops::PutBlackLevel,
     .get = option_ops::GetBlackLevel},
    {.id = 0x80000015, .trace = "%s: blacklevel = %d", .rules = kOptionOwnCheck, .model_bit = 22, .part = kPartBase,
     .has = option_ops::HasBaseBlackLevel, .check = option_ops::CheckBlackLevelRaw,
     .put = option_ops::PutBlackLevel, .get = option_ops::GetBlackLevelRaw},
    // The model's defaults, as a preset load with -1 brings them.
    {.id = 31, .trace = "%s: factory = %d", .min = 0, .max = 0, .get_answer = E_INVALIDARG, .part = kPartBase,
     .put = option_ops::PutFactory},
    // Correction switches: 0 off, 1 on (once a reference exists), -1 forget the
    // reference, 0xFF000001-0xFF0000FF the number of frames a reference averages.
    {.id = 27, .min = INT32_MIN, .part = kPartPipeline, .put = option_ops::PutFfc, .get = option_ops::GetFfc},
    {.id = 29, .min = INT32_MIN, .part = kPartPipeline, .put = option_ops::PutDfc, .get = option_ops::GetDfc},
    {.id = 103, .min = INT32_MIN, .part = kPartPipeline, .put = option_ops::PutFpnc, .get = option_ops::GetFpnc},
    // Switches of the pipeline base.
    {.id = 35, .trace = "%s: upside down = %d", .max = 1,
     .rules = kOptionFlag | kOptionStoppedOnly | kOptionSameIsFalse, .part = kPartBase,
     .put = option_ops::PutUpsideDown, .get = option_ops::GetUpsideDown},
    {.id = 22, .trace = "%s: multithread = %d", .max = 1,
     .rules = kOptionFlag | kOptionStoppedOnly | kOptionSameIsFalse, .part = kPartBase,
     .put = option_ops::PutMultithread, .get = option_ops::GetMultithread},
    {.id = 13, .trace = "%s: colormatix = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse | kOptionColour,
     .part = kPartBase, .put = option_ops::PutColorMatrixOn, .get = option_ops::GetColorMatrixOn},
    {.id = 14, .trace = "%s: wbgain = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse | kOptionColour,
     .part = kPartBase, .put = option_ops::PutWbGainOn, .get = option_ops::GetWbGainOn},
    // Camera-side processing: 1 on, -1 off, other values on unless raw.
    {.id = 95, .trace = "%s: isp = %d", .min = INT32_MIN, .rules = kOptionStoppedOnly | kOptionSameIsFalse,
     .model_bit = 18, .put = option_ops::PutIsp, .get = option_ops::GetIsp},
    // Settings of the image pipeline.
    {.id = 18, .trace = "%s: demosaic = %d", .max = 4, .rules = kOptionSameIsFalse | kOptionColour,
     .part = kPartPipeline, .put = option_ops::PutDemosaic, .get = option_ops::GetDemosaic},
    {.id = 19, .trace = "%s: demosaic video = %d", .max = 4, .rules = kOptionSameIsFalse | kOptionColour,
     .part = kPartPipeline, .put = option_ops::PutDemosaicVideo, .get = option_ops::GetDemosaicVideo},
    {.id = 20, .trace = "%s: demosaic still = %d", .max = 4, .rules = kOptionSameIsFalse | kOptionColour,
     .part = kPartPipeline, .put = option_ops::PutDemosaicStill, .get = option_ops::GetDemosaicStill},
    {.id = 16, .trace = "%s: autoexp policy = %d", .max = 3, .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .part = kPartPipeline, .check = option_ops::CheckAePolicy, .put = option_ops::PutAePolicy,
     .get = option_ops::GetAePolicy},
    {.id = 41, .trace = "%s: autoexp threshold = %d", .min = 2, .max = 64, .rules = kOptionSameIsFalse,
     .part = kPartPipeline, .put = option_ops::PutAeThreshold, .get = option_ops::GetAeThreshold},
    {.id = 96, .trace = "%s: autoexp expotime damp = %d", .max = 1000, .rules = kOptionSameIsFalse,
     .part = kPartPipeline, .put = option_ops::PutExpoTimeDamp, .get = option_ops::GetExpoTimeDamp},
    {.id = 97, .trace = "%s: autoexp gain damp = %d", .max = 1000, .rules = kOptionSameIsFalse,
     .part = kPartPipeline, .put = option_ops::PutExpoGainDamp, .get = option_ops::GetExpoGainDamp},
    {.id = 104, .trace = "%s: autoexp overexp policy = %u", .min = INT32_MIN, .rules = kOptionSameIsFalse,
     .part = kPartPipeline, .put = option_ops::PutOverPolicy, .get = option_ops::GetOverPolicy},
    // Sensor modes kept by the pipeline base; an unchanged value answers 1.
    {.id = 25, .trace = "%s: cg = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse, .model_bit = 26,
     .part = kPartBase, .check = option_ops::CheckCg, .put = option_ops::PutCg, .get = option_ops::GetCg},
    {.id = 53, .trace = "%s: denoise = %d", .max = 100, .rules = kOptionSameIsFalse, .caps = kCapDenoise,
     .part = kPartBase, .put = option_ops::PutDenoise, .get = option_ops::GetDenoise},
    {.id = 74, .trace = "%s: autoexposure percent = %hhu", .max = 100, .part = kPartPipeline,
     .put = option_ops::PutAePercent, .get = option_ops::GetAePercent},
    {.id = 81, .trace = "%s: autoexpo trigger = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse,
     .part = kPartBase, .put = option_ops::PutAeInTrigger, .get = option_ops::GetAeInTrigger},
    {.id = 102, .trace = "%s: low powerconsumption = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse,
     .caps = kCapLowPower, .part = kPartBase, .put = option_ops::PutLowPower, .get = option_ops::GetLowPower},
    {.id = 105, .trace = "%s: readout = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse, .caps = kCapReadoutMode,
     .part = kPartBase, .check = option_ops::LowByte, .put = option_ops::PutReadout, .get = option_ops::GetReadout},
    {.id = 117, .trace = "%s: trigger cancel mode = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .caps = kCapTriggerCancel, .part = kPartBase, .check = option_ops::LowByte,
     .put = option_ops::PutTriggerCancel, .get = option_ops::GetTriggerCancel},
    {.id = 122, .trace = "%s: bitrange = %u", .max = 8, .rules = kOptionSameIsFalse,
     .same_trace = "%s: bitrange, sfalse, %d", .caps = kCapBitRange, .part = kPartBase,
     .put = option_ops::PutBitRange, .get = option_ops::GetBitRange},
    // Bit 15 set: the model's default speed.
    {.id = 7, .trace = "%s: fan = %d", .min = INT32_MIN, .model_bit = 16, .part = kPartBase,
     .put = option_ops::PutFan, .get = option_ops::GetFan},
    {.id = 40, .trace = "%s: testpattern = %d", .min = INT32_MIN, .rules = kOptionSameIsFalse, .part = kPartBase,
     .put = option_ops::PutTestPattern, .get = option_ops::GetTestPattern},
    // Milliseconds without a packet after which a frame read gives up.
    {.id = 43, .trace = "%s: nopacket timeout = %d", .min = 500, .rules = kOptionSameIsFalse, .part = kPartBase,
     .put = option_ops::PutNoPacketTimeout, .get = option_ops::GetNoPacketTimeout},
    // -1: the model's default.
    {.id = 110, .trace = "%s: cds = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .same_trace = "%s: cds, sfalse, %d", .caps = kCapCds, .part = kPartBase, .check = option_ops::CheckCds,
     .put = option_ops::PutCds, .get = option_ops::GetCds},
    {.id = 92, .put_answer = E_NOTIMPL, .part = kPartBase, .has = option_ops::HasOverclock,
     .get = option_ops::GetOverclockMax},
    {.id = 93, .trace = "%s: overclock = %u", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .same_trace = "%s: overclock, sfalse, %d", .part = kPartBase, .has = option_ops::HasOverclock,
     .check = option_ops::CheckOverclock, .put = option_ops::PutOverclock, .get = option_ops::GetOverclock},
    // Frame rate: the bounds are the device's while it streams.
    {.id = 44, .put_answer = E_NOTIMPL, .model_bit = kModelBitPrecise, .part = kPartBase,
     .get = option_ops::GetMaxPrecise},
    {.id = 50, .put_answer = E_NOTIMPL, .model_bit = kModelBitPrecise, .part = kPartBase,
     .get = option_ops::GetMinPrecise},
    {.id = 45, .trace = "%s: precise framerate = %d", .min = INT32_MIN, .rules = kOptionOwnCheck,
     .model_bit = kModelBitPrecise, .part = kPartBase, .check = option_ops::CheckPrecise,
     .put = option_ops::PutPrecise, .get = option_ops::GetPrecise},
    {.id = 46, .trace = "%s: bandwidth = %d", .min = 1, .max = 100, .rules = kOptionSameIsFalse, .part = kPartBase,
     .has = option_ops::HasBandwidth, .put = option_ops::PutBandwidth, .get = option_ops::GetBandwidth},
    // Sequencer: a list of exposure times and gains the device steps through.
    {.id = 51, .trace = "%s: sequencer onoff = %d", .min = INT32_MIN, .caps = kCapSequencer,
     .put = option_ops::PutSequencerOn, .get = option_ops::GetSequencerOn},
    {.id = 52, .trace = "%s: sequencer number = %d", .min = 1, .max = 255, .caps = kCapSequencer,
     .part = kPartBase, .put = option_ops::PutSequencerNumber, .get = option_ops::GetSequencerNumber},
    {.id = 0x01000000, .trace = "%s: sequencer expotime = %u, %u", .min = INT32_MIN,
     .rules = kOptionIndexed | kOptionOwnCheck, .caps = kCapSequencer, .part = kPartBase,
     .check = option_ops::CheckSequencerTime, .put = option_ops::PutSequencerTime,
     .get = option_ops::GetSequencerTime},
    {.id = 0x02000000, .trace = "%s: sequencer expogain = %u, %u", .min = INT32_MIN,
     .rules = kOptionIndexed | kOptionOwnCheck, .caps = kCapSequencer, .part = kPartBase,
     .has = option_ops::HasGainRange, .check = option_ops::CheckSequencerGain,
     .put = option_ops::PutSequencerGain, .get = option_ops::GetSequencerGain},
    // Motors: a count and one position per motor.
    {.id = 98, .trace = "%s: motor number = %d", .min = 1, .max = 20, .part = kPartBase,
     .put = option_ops::PutMotorNumber, .get = option_ops::GetMotorNumber},
    {.id = 0x10000000, .trace = "%s: motor pos = %u, %u", .min = 1, .max = 702,
     .rules = kOptionIndexed | kOptionOwnCheck, .part = kPartBase, .check = option_ops::CheckMotorPos,
     .put = option_ops::PutMotorPos, .get = option_ops::GetMotorPos},
    // Timed trigger: a list of 64-bit times; one capability for every side of it.
    // Bounded so that a wild count cannot ask for gigabytes of list.
    {.id = 124, .trace = "%s: timed trigger num = %u", .max = 0xFFFF, .caps = kCapTimedTrigger, .part = kPartBase,
     .put = option_ops::PutTimedTriggerNum, .get = option_ops::GetTimedTriggerNum},
    {.id = 0x20000000, .trace = "%s: timed trigger low = %u", .min = INT32_MIN,
     .rules = kOptionIndexed | kOptionOwnCheck | kOptionTraceNoIndex, .caps = kCapTimedTrigger, .part = kPartBase,
     .check = option_ops::CheckTimedTriggerEntry, .put = option_ops::PutTimedTriggerLow,
     .get = option_ops::GetTimedTriggerLow},
    {.id = 0x40000000, .trace = "%s: timed trigger high = %u", .min = INT32_MIN,
     .rules = kOptionIndexed | kOptionOwnCheck | kOptionTraceNoIndex, .caps = kCapTimedTrigger, .part = kPartBase,
     .check = option_ops::CheckTimedTriggerEntry, .put = option_ops::PutTimedTriggerHigh,
     .get = option_ops::GetTimedTriggerHigh},
    // Device features without a place of their own.
    {.id = 0x1001, .trace = "%s: digital gain = %d", .min = INT32_MIN, .put = option_ops::PutDigitalGain,
     .get = option_ops::GetDigitalGain},
    {.id = 0x1003, .trace = "%s: fpnc hw = %d", .min = INT32_MIN, .get_answer = E_INVALIDARG, .caps = kCapFpncHw,
     .put = option_ops::PutFpncHw},
    {.id = 0x1004, .trace = "%s: hdr gain = %hu, %hu", .min = INT32_MIN, .rules = kOptionHalves,
     .get_answer = E_INVALIDARG, .put = option_ops::PutHdrGain},
    {.id = 0x1005, .trace = "%s: defect hw = %d", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .caps = kCapHwDefect, .put = option_ops::PutDefectHw},
    {.id = 0x1006, .trace = "%s: defect sw = %d", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .part = kPartPipeline, .put = option_ops::PutDefectSw},
    // The simulated stream and command losses of network cameras (per 10000).
    {.id = 0x1007, .min = 0, .max = 10000, .has = option_ops::IsNetwork, .put = option_ops::PutNetworkValue<3>,
     .get = option_ops::GetNetworkValue<3>},
    {.id = 0x1008, .min = 0, .max = 10000, .has = option_ops::IsNetwork, .put = option_ops::PutNetworkValue<4>,
     .get = option_ops::GetNetworkValue<4>},

    // Frame memory: 1 reads out in realtime, 0 and -1 leave it to the other settings.
    // Stored while stopped (answer 1), applied to the device while streaming.
    {.id = 28, .trace = "%s: ddr depth = %d", .min = -1, .max = 1, .rules = kOptionSameIsFalse,
     .has = option_ops::HasDdrDepth, .put = option_ops::PutDdrDepth, .get = option_ops::GetDdrDepth},

    // Cooler: 8 answers 0 without a cooler and 1 for one that cannot be switched; the
    // switch itself is refused (0x80004001) on models without 0x20000. Target in 0.1 degC.
    {.id = 8, .trace = "%s: tec = %d", .min = INT32_MIN, .part = kPartBase, .put = option_ops::PutTec,
     .get = option_ops::GetTec},
    {.id = 15, .trace = "%s: tectarget = %d", .rules = kOptionOwnCheck, .model_bit = 17, .part = kPartBase,
     .check = option_ops::CheckTecTarget, .put = option_ops::PutTecTarget, .get = option_ops::GetTecTarget},
    // Heater: a level up to the model's maximum.
    {.id = 54, .put_answer = E_INVALIDARG, .model_bit = 39, .part = kPartBase, .get = option_ops::GetHeatMax},
    {.id = 55, .trace = "%s: heat = %d", .rules = kOptionOwnCheck, .model_bit = 39, .part = kPartBase,
     .check = option_ops::CheckHeat, .put = option_ops::PutHeat, .get = option_ops::GetHeat},
    // Sensor reload in a trigger mode; the read only tells whether the device has one.
    {.id = 47, .trace = "%s: reload", .min = INT32_MIN, .rules = kOptionNoValue, .caps = kCapReload,
     .put = option_ops::PutReload, .get = option_ops::ReadReload},
    // Unsharp mask: bits 0-15 strength (0-500), 16-23 radius (0: 2, else 1-10), 24-31 threshold.
    {.id = 30, .trace = "%s: sharpening = 0x%08x", .min = INT32_MIN, .part = kPartBase,
     .put = option_ops::PutSharpening, .get = option_ops::GetSharpening},
    // Linear output: bit 2 of the pipeline mode, the other bits kept.
    {.id = 9, .trace = "%s: linear = %d", .min = INT32_MIN, .part = kPartPipeline, .put = option_ops::PutLinear,
     .get = option_ops::GetLinear},

    // Tone curve 0-2: a model without a curve refuses the value and has nothing to read.
    {.id = 10, .trace = "%s: curve = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse, .part = kPartBase,
     .check = option_ops::CheckCurve, .put = option_ops::PutCurve, .get = option_ops::GetCurve},
    // Output format (0 RGB24, 1 RGB48, 2 RGB32, 3 grey 8, 4 grey 16, 5 RGB64), taken by the
    // pipeline of the next start; its check also refuses a started camera.
    {.id = 12, .trace = "%s: rgb = %d", .rules = kOptionOwnCheck, .part = kPartBase, .check = option_ops::CheckRgb,
     .put = option_ops::PutRgb, .get = option_ops::GetRgb},
    // Cooler voltage: the device's reading, and the highest voltage within the model's range.
    {.id = 32, .put_answer = E_NOTIMPL, .model_bit = 17, .get = option_ops::GetTecVoltage},
    {.id = 33, .trace = "%s: tec voltage max = %u", .rules = kOptionOwnCheck, .model_bit = 17, .part = kPartBase,
     .check = option_ops::CheckTecVoltageMax, .put = option_ops::PutTecVoltageMax,
     .get = option_ops::GetTecVoltageMax},
    {.id = 34, .trace = "%s: device reset", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .put = option_ops::PutDeviceReset},
    {.id = 36, .trace = "%s: focuspos = %d", .min = INT32_MIN, .model_bit = 37, .put = option_ops::PutFocusPos,
     .get = option_ops::GetFocusPos},
    {.id = 56, .trace = "%s: low noise = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse, .model_bit = 40,
     .part = kPartBase, .put = option_ops::PutLowNoise, .get = option_ops::GetLowNoise},
    {.id = 57, .put_answer = E_NOTIMPL, .get = option_ops::GetPower},
    {.id = 58, .trace = "%s: global reset = %d", .max = 1, .rules = kOptionFlag, .caps = kCapGlobalReset,
     .part = kPartBase, .put = option_ops::PutGlobalReset, .get = option_ops::GetGlobalReset},
    {.id = 59, .put_answer = E_INVALIDARG, .get = option_ops::GetOpenResult},
    // The flush mode: bit 0 the device's frame memory, bit 1 the queued frames; answers
    // how many frames were dropped.
    {.id = 61, .trace = "%s: flush = %d", .min = INT32_MIN, .get_answer = E_INVALIDARG, .put = option_ops::PutFlush},
    {.id = 62, .put_answer = E_INVALIDARG, .get = option_ops::GetDroppedFrames},
    // -1 writes the configuration now; 1 and 0 switch writing it at stop.
    {.id = 63, .trace = "%s: dump cfg = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .has = option_ops::HasConfigSource, .check = option_ops::CheckDumpCfg, .put = option_ops::PutDumpCfg,
     .get = option_ops::GetDumpCfg},
    {.id = 64, .trace = "%s: defect pixel = %d", .max = 1, .rules = kOptionFlag, .put = option_ops::PutDefectPixel,
     .get = option_ops::GetDefectPixel},
    // Light source: a level up to the model's maximum.
    {.id = 66, .put_answer = E_NOTIMPL, .model_bit = 43, .part = kPartBase, .get = option_ops::GetLightSourceMax},
    {.id = 67, .trace = "%s: lightsource = %d", .rules = kOptionOwnCheck, .model_bit = 43, .part = kPartBase,
     .check = option_ops::CheckLightSource, .put = option_ops::PutLightSource, .get = option_ops::GetLightSource},
    // Heartbeat period in ms: 0 off, else 100-10000.
    {.id = 68, .trace = "%s: heartbeat = %d", .rules = kOptionOwnCheck, .model_bit = 42,
     .check = option_ops::CheckHeartbeat, .put = option_ops::PutHeartbeat, .get = option_ops::GetHeartbeat},
    {.id = 69, .put_answer = E_NOTIMPL, .get = option_ops::GetFrontWaiting},
    {.id = 71, .put_answer = E_NOTIMPL, .get = option_ops::GetPacketCount},
    // Sensor features answered by the pipeline base or the device part.
    {.id = 75, .trace = "%s: anti shutter = %d", .min = INT32_MIN, .caps = kCapAntiShutter, .part = kPartBase,
     .put = option_ops::PutAntiShutter, .get = option_ops::GetAntiShutter},
    {.id = 76, .put_answer = E_NOTIMPL, .get = option_ops::GetChamberHT},
    {.id = 77, .put_answer = E_NOTIMPL, .get = option_ops::GetEnvHT},
    // Delays in microseconds, kept as the device accepted them.
    {.id = 78, .trace = "%s: exposure pre delay = %u", .min = INT32_MIN, .caps = kCapDelays,
     .put = option_ops::PutDelay<0>, .get = option_ops::GetDelay<0>},
    {.id = 79, .trace = "%s: exposure post delay = %u", .min = INT32_MIN, .caps = kCapDelays,
     .put = option_ops::PutDelay<1>, .get = option_ops::GetDelay<1>},
    {.id = 82, .trace = "%s: line pre delay = %u", .min = INT32_MIN, .caps = kCapDelays,
     .put = option_ops::PutDelay<2>, .get = option_ops::GetDelay<2>},
    {.id = 83, .trace = "%s: line post delay = %u", .min = INT32_MIN, .caps = kCapDelays,
     .put = option_ops::PutDelay<3>, .get = option_ops::GetDelay<3>},
    // -1 until auto exposure has run, then 1 after a stable evaluation, else 0.
    {.id = 80, .put_answer = E_NOTIMPL, .get = option_ops::GetAeState},
    // Cooler voltage limits (low half the minimum) and target limits (0.1 degC; low
    // half the minimum).
    {.id = 84, .put_answer = E_INVALIDARG, .model_bit = 17, .get = option_ops::GetTecVoltageRange},
    {.id = 109, .put_answer = E_INVALIDARG, .model_bit = 17, .get = option_ops::GetTecTargetRange},
    {.id = 85, .trace = "%s: high fullwell = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse, .model_bit = 11,
     .part = kPartBase, .check = option_ops::CheckHighFullwell, .put = option_ops::PutHighFullwell,
     .get = option_ops::GetHighFullwell},
    // Two thresholds 0-100 in the halves.
    {.id = 86, .trace = "%s: dynamic defect = %hu, %hu", .rules = kOptionOwnCheck | kOptionHalves | kOptionSameIsFalse,
     .part = kPartPipeline, .check = option_ops::CheckDynamicDefect, .put = option_ops::PutDynamicDefect,
     .get = option_ops::GetDynamicDefect},
    // HDR blending: K (high half, 1-25500) and B, and the threshold; -1 re-applies the
    // stored values.
    {.id = 87, .trace = "%s: hdr kb = %hu, %hu", .rules = kOptionOwnCheck | kOptionHalves, .caps = kCapHdr,
     .part = kPartBase, .check = option_ops::CheckHdrKb, .put = option_ops::PutHdrKb, .get = option_ops::GetHdrKb},
    {.id = 88, .trace = "%s: hdr threshold = %u", .rules = kOptionOwnCheck, .caps = kCapHdr, .part = kPartBase,
     .check = option_ops::CheckHdrThreshold, .put = option_ops::PutHdrThreshold,
     .get = option_ops::GetHdrThreshold},
    // Network cameras only; no network transport here, so the test closes them on
    // every model this library opens.
    {.id = 90, .trace = "%s: gige timeout = %u", .min = 0, .max = 2, .has = option_ops::IsNetwork,
     .put = option_ops::PutHeartbeatMode, .get = option_ops::GetHeartbeatMode},
    {.id = 113, .trace = "%s: gvcp timeout = %d", .min = 3, .max = 75, .has = option_ops::IsNetwork,
     .put = option_ops::PutNetworkValue<0>, .get = option_ops::GetNetworkValue<0>},
    {.id = 114, .trace = "%s: gvcp retry = %d", .min = 2, .max = 8, .has = option_ops::IsNetwork,
     .put = option_ops::PutNetworkValue<1>, .get = option_ops::GetNetworkValue<1>},
    {.id = 115, .trace = "%s: gvsp wait percent = %d", .min = 0, .max = 100, .has = option_ops::IsNetwork,
     .put = option_ops::PutNetworkValue<2>, .get = option_ops::GetNetworkValue<2>},
    // The device's 16-bit word is the answer itself.
    {.id = 91, .rules = kOptionNoValue, .put_answer = E_INVALIDARG, .get = option_ops::GetDeviceWord},
    {.id = 94, .trace = "%s: reset sensor", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .put = option_ops::PutResetSensor},
    // Pseudo colour: start and end colours (0x00RRGGBB) and the map (0 off, 1-26, 255).
    {.id = 99, .trace = "%s: pseudo color start = %u", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .part = kPartPipeline, .check = option_ops::CheckPseudoColour, .put = option_ops::PutPseudoStart,
     .get = option_ops::GetPseudoStart},
    {.id = 100, .trace = "%s: pseudo color end = %u", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .part = kPartPipeline, .check = option_ops::CheckPseudoColour, .put = option_ops::PutPseudoEnd,
     .get = option_ops::GetPseudoEnd},
    {.id = 101, .trace = "%s: pseudo color enable = %d", .rules = kOptionOwnCheck | kOptionSameIsFalse,
     .part = kPartPipeline, .check = option_ops::CheckPseudoEnable, .put = option_ops::PutPseudoEnable,
     .get = option_ops::GetPseudoEnable},
    {.id = 106, .trace = "%s: taillight = %d", .max = 1, .rules = kOptionFlag | kOptionSameIsFalse,
     .caps = kCapTailLight, .part = kPartBase, .put = option_ops::PutTaillight, .get = option_ops::GetTaillight},
    // 0 off, above 0 an interval in ms, below 0 a count of frames.
    {.id = 108, .trace = "%s: awb continuous = %d", .min = INT32_MIN, .rules = kOptionSameIsFalse | kOptionColour,
     .part = kPartPipeline, .put = option_ops::PutAwbContinuous, .get = option_ops::GetAwbContinuous},
    {.id = 111, .trace = "%s: low power expotime = %d", .min = 0, .rules = kOptionSameIsFalse, .part = kPartBase,
     .has = option_ops::HasLowPowerTime, .put = option_ops::PutLowPowerTime, .get = option_ops::GetLowPowerTime},
    {.id = 112, .trace = "%s: zero offset = %d", .rules = kOptionOwnCheck, .part = kPartBase,
     .check = option_ops::CheckZeroOffset, .put = option_ops::PutZeroOffset, .get = option_ops::GetZeroOffset},
    {.id = 116, .trace = "%s: reset seq timestamp, %d", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .caps = kCapSeqTimestampReset, .put = option_ops::PutResetSeqTimestamp},
    {.id = 118, .trace = "%s: mechanical shutter = %d", .max = 0xFF, .rules = kOptionSameIsFalse,
     .caps = kCapMechanicalShutter, .put = option_ops::PutMechanicalShutter,
     .get = option_ops::GetMechanicalShutter},
    {.id = 119, .put_answer = E_NOTIMPL, .get = option_ops::GetDeviceTiming},
    {.id = 121, .put_answer = E_INVALIDARG, .caps = kCapUptime, .get = option_ops::GetUptime},
    {.id = 123, .trace = "%s: mode seq timestamp = %u", .max = 0xFF, .rules = kOptionSameIsFalse,
     .same_trace = "%s: mode seq timestamp, sfalse, %d", .caps = kCapSeqTimestampMode, .part = kPartBase,
     .put = option_ops::PutSeqTimestampMode, .get = option_ops::GetSeqTimestampMode},
    {.id = 0x1002, .rules = kOptionNoValue, .put_answer = E_INVALIDARG, .part = kPartBase,
     .get = option_ops::GetPipelineFlag},

    // EF lens: the controller checks the flag, its own presence and the mode range, in
    // that order, so the rows leave the values to it.
    {.id = 37, .trace = "%s: afmode = %d", .min = INT32_MIN, .put = option_ops::PutAfMode,
     .get = option_ops::GetAfMode},
    {.id = 39, .put_answer = E_NOTIMPL, .get = option_ops::GetAfStatus},
    {.id = 107, .trace = "%s: lensstate = %d", .min = INT32_MIN, .get_answer = E_INVALIDARG,
     .put = option_ops::PutLensState},
};
// clang-format on

// The row of any served identifier: the object's own, then the parts'.
constexpr std::optional<OptionRow> FindOption(uint32_t id) {
  // The object's own table is asked first, so an identifier listed in both tables resolves to the
  // object's row and the one in kDeviceOptions would not be reached.
  const std::optional<OptionRow> own = FindObjectOption(id);
  // The row comes back by value in an optional, which is empty when neither table serves the
  // identifier; a caller has to test it before reading a field.
  return own ? own : FindOptionIn(kDeviceOptions, id);
}

}  // namespace ostrel
