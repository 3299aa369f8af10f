// The few camera-object calls the shell makes on the live camera, behind one seam so
// that tests record them. Codes are HRESULTs (negative: failed).
#pragma once
#include <cstdint>

#include "win/hresult.h"

struct ModelInfo;  // the camera library's public model information (ostrel.h)

namespace kestrix {

// The camera's named presets (its preset interface): each a 512-byte record with the
// UTF-16LE name at its start. add_Preset answers -1 without an image pipeline, -2 for
// an empty name and -3 for a name already stored; load_Preset takes -1 for the
// factory settings; put_Preset overwrites a record's settings with the current ones
// (-1 beyond the list); put_Presets replaces the whole list (count 0 empties it).
class PresetCalls {
 public:
  virtual ~PresetCalls() = default;
  virtual uint32_t get_PresetCount() = 0;
  // The model name the presets are kept under, into 64 UTF-16 units.
  virtual int32_t get_PresetName(char16_t* name) = 0;
  virtual int32_t get_Preset(int32_t index, void* record) = 0;
  virtual int32_t add_Preset(const char* name) = 0;
  virtual int32_t load_Preset(int32_t index) = 0;
  virtual int32_t put_Preset(uint32_t index) = 0;
  virtual int32_t put_Presets(const void* records, uint32_t count) = 0;
};

class CameraCalls {
 public:
  virtual ~CameraCalls() = default;
  // Raw vendor request; direction 1 reads into `buffer`, 0 writes it.
  virtual int32_t VenReq(uint8_t obscure, uint8_t request, uint8_t direction, uint16_t index,
                         uint16_t value, void* buffer, uint32_t length, uint32_t* transferred) = 0;
  // Writes a named value.
  virtual int32_t SetName(const char* name, const void* data, uint32_t length) = 0;
  virtual int32_t PutRealTime(int32_t on) = 0;
  // The exposure the camera runs with: automatic (non-zero) or the time in
  // microseconds and the analogue gain. A camera object without them answers E_NOTIMPL.
  virtual int32_t get_AutoExpoEnable(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_ExpoTime(uint32_t* /*microseconds*/) { return E_NOTIMPL; }
  virtual int32_t get_ExpoAGain(uint16_t* /*gain*/) { return E_NOTIMPL; }

  // Live geometry: options (23 digital binning, 24 rotation), the region of
  // interest (all zero: off), flips and the resolution ratios. A camera object
  // without them answers E_NOTIMPL.
  virtual int32_t get_Option(uint32_t /*option*/, int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t put_Option(uint32_t /*option*/, int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Roi(uint32_t* /*x*/, uint32_t* /*y*/, uint32_t* /*width*/, uint32_t* /*height*/) {
    return E_NOTIMPL;
  }
  virtual int32_t put_Roi(uint32_t /*x*/, uint32_t /*y*/, uint32_t /*width*/, uint32_t /*height*/) {
    return E_NOTIMPL;
  }
  virtual int32_t get_HFlip(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_VFlip(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t put_HFlip(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t put_VFlip(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_eSize(uint32_t* /*index*/) { return E_NOTIMPL; }
  virtual int32_t get_ResolutionRatio(uint32_t /*index*/, int32_t* /*numerator*/, int32_t* /*denominator*/) {
    return E_NOTIMPL;
  }
  // The still-image interface: the number of still resolutions (0 without the
  // interface) and the index of the current one.
  virtual uint32_t get_StillResolutionNumber() { return 0; }
  virtual int32_t get_eStillSize(uint32_t* /*index*/) { return E_NOTIMPL; }

  // Exposure and gain ranges (minimum, maximum, default) and the current values
  // the entry dialogs start from.
  virtual int32_t get_ExpTimeRange(uint32_t* /*minimum*/, uint32_t* /*maximum*/, uint32_t* /*preset*/) {
    return E_NOTIMPL;
  }
  virtual int32_t get_ExpoAGainRange(uint16_t* /*minimum*/, uint16_t* /*maximum*/, uint16_t* /*preset*/) {
    return E_NOTIMPL;
  }
  virtual int32_t get_RealExpoTime(uint32_t* /*microseconds*/) { return E_NOTIMPL; }
  // What the exposure dialogs set: automatic exposure and its target, the time and
  // gain, the most the automatic exposure may use, and the function the library
  // calls (on a thread of its own) when the automatic exposure changed the time.
  using ExposureCallback = void (*)(void* context);
  virtual int32_t put_AutoExpoEnable(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_AutoExpoTarget(uint16_t* /*target*/) { return E_NOTIMPL; }
  virtual int32_t put_AutoExpoTarget(uint16_t /*target*/) { return E_NOTIMPL; }
  virtual int32_t put_ExpoTime(uint32_t /*microseconds*/) { return E_NOTIMPL; }
  virtual int32_t put_ExpoAGain(uint16_t /*gain*/) { return E_NOTIMPL; }
  virtual int32_t put_ExpoCallback(ExposureCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }
  virtual int32_t get_MaxAutoExpoTimeAGain(uint32_t* /*microseconds*/, uint16_t* /*gain*/) { return E_NOTIMPL; }
  virtual int32_t put_MaxAutoExpoTimeAGain(uint32_t /*microseconds*/, uint16_t /*gain*/) { return E_NOTIMPL; }
  // The cooler (on or off, target in tenths of a degree Celsius) and its fan (speed;
  // get_FanMaxSpeed answers the highest speed, negative when it fails).
  virtual int32_t get_Fan(int16_t* /*speed*/) { return E_NOTIMPL; }
  virtual int32_t put_Fan(uint16_t /*speed*/) { return E_NOTIMPL; }
  virtual int32_t get_FanMaxSpeed() { return E_NOTIMPL; }
  virtual int32_t get_Tec(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t put_Tec(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_TECTarget(int32_t* /*tenths*/) { return E_NOTIMPL; }
  virtual int32_t put_TECTarget(int16_t /*tenths*/) { return E_NOTIMPL; }
  // Correction frames (flat field, dark field, fixed pattern): collect one with the
  // number of frames the option set, and import or export it as a file (UTF-8 path).
  virtual int32_t FfcOnce() { return E_NOTIMPL; }
  virtual int32_t DfcOnce() { return E_NOTIMPL; }
  virtual int32_t FpncOnce() { return E_NOTIMPL; }
  virtual int32_t DfcExport(const char* /*path*/) { return E_NOTIMPL; }
  virtual int32_t DfcImport(const char* /*path*/) { return E_NOTIMPL; }
  virtual int32_t FfcExport(const char* /*path*/) { return E_NOTIMPL; }
  virtual int32_t FfcImport(const char* /*path*/) { return E_NOTIMPL; }
  virtual int32_t FpncExport(const char* /*path*/) { return E_NOTIMPL; }
  virtual int32_t FpncImport(const char* /*path*/) { return E_NOTIMPL; }
  // How many exposure lengths a frame takes (long-exposure modes); a camera
  // without it answers E_NOTIMPL as an unsigned value.
  virtual uint32_t get_Field() { return uint32_t(E_NOTIMPL); }
  // I/O control of a line: `code` with `value`, the answer in *result.
  virtual int32_t IoControl(uint32_t /*line*/, uint32_t /*code*/, int32_t /*value*/, int32_t* /*result*/) {
    return E_NOTIMPL;
  }
  // A named capability ("issupportgain"): *value non-zero when the camera has it.
  virtual int32_t query_Capability(const char* /*name*/, int32_t* /*value*/) { return E_NOTIMPL; }

  // What a started live frame reads of its camera: the model record (null when
  // the object has none), the sensor temperature in tenths of a degree, the mains
  // frequency of the anti-flicker, the focus motor's record, the binning text
  // ("2x2") and its method, and the sizes of the still resolutions.
  virtual const ModelInfo* query_Model() { return nullptr; }
  virtual int32_t get_Temperature(int16_t* /*tenths*/) { return E_NOTIMPL; }
  virtual int32_t put_HZ(int32_t /*hz*/) { return E_NOTIMPL; }
  virtual int32_t get_FocusMotor(void* /*record*/) { return E_NOTIMPL; }
  // The lens controller: the 48-byte lens record, the state (its first 32-bit value
  // the lens mode), a mode (0 calibrate, 1 manual, 2 once, 3 auto) with the fixed
  // working distance and the near and far limits, an aperture step relative to the
  // lens's widest, and a focus position.
  virtual int32_t get_LensInfo(void* /*record*/) { return E_NOTIMPL; }
  virtual int32_t get_AFState(void* /*state*/) { return E_NOTIMPL; }
  virtual int32_t put_AFMode(int32_t /*mode*/, int32_t /*fixedDistance*/, int32_t /*nearLimit*/, int32_t /*farLimit*/) {
    return E_NOTIMPL;
  }
  virtual int32_t put_AFAperture(uint32_t /*relative*/) { return E_NOTIMPL; }
  virtual int32_t put_AFFMPos(int32_t /*position*/) { return E_NOTIMPL; }
  virtual int32_t get_Binning(const char** /*value*/, const char** /*method*/) { return E_NOTIMPL; }
  virtual int32_t get_StillResolution(uint32_t /*index*/, int32_t* /*width*/, int32_t* /*height*/) {
    return E_NOTIMPL;
  }

  // What the capture group lists: the current video size, the video resolutions
  // (their number and sizes), the current still size of the still-image interface,
  // and the raw layout the camera delivers (its FourCC and bits per sample).
  virtual int32_t get_Size(int32_t* /*width*/, int32_t* /*height*/) { return E_NOTIMPL; }
  virtual uint32_t get_ResolutionNumber() { return 0; }
  virtual int32_t get_Resolution(uint32_t /*index*/, int32_t* /*width*/, int32_t* /*height*/) { return E_NOTIMPL; }
  virtual int32_t get_StillSize(int32_t* /*width*/, int32_t* /*height*/) { return E_NOTIMPL; }
  virtual int32_t get_RawFormat(uint32_t* /*fourcc*/, uint32_t* /*bits*/) { return E_NOTIMPL; }
  // A named value of the camera ("triggertimeout": three unsigned words) copied into
  // `buffer` of `length` bytes.
  virtual int32_t query_Name(const char* /*name*/, void* /*buffer*/, uint32_t /*length*/) { return E_NOTIMPL; }

  // Triggering: a count of frames (0 stops, 0xFFFF without end) and, through the
  // camera's internal interface, the exposure time kept for video mode (`trigger` 0)
  // and for trigger mode (1), in microseconds.
  virtual int32_t Trigger(uint16_t /*count*/) { return E_NOTIMPL; }
  virtual int32_t put_ModeTime(int32_t /*trigger*/, int32_t /*time*/) { return E_NOTIMPL; }
  virtual int32_t get_ModeTime(int32_t /*trigger*/, int32_t* /*time*/) { return E_NOTIMPL; }

  // What the camera pane's probe asks: vignetting correction, the number of binning
  // choices (negative: failed) and the device's format list (index -1: its length).
  virtual int32_t put_VignetEnable(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_VignetEnable(int32_t* /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_BinningNumber() { return E_NOTIMPL; }
  // The sensor's binning choices: value texts ("2x2") and method names ("Average",
  // "Add") by index, the texts the camera's own; put_Binning with a null value
  // changes the method alone.
  virtual int32_t get_BinningValue(uint32_t /*index*/, const char** /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_BinningMethod(uint32_t /*index*/, const char** /*method*/) { return E_NOTIMPL; }
  virtual int32_t put_Binning(const char* /*value*/, const char* /*method*/) { return E_NOTIMPL; }
  virtual int32_t get_DevicePixelFormats(int8_t /*index*/, uint32_t* /*value*/) { return E_NOTIMPL; }
  // Exports the camera's configuration: a file path (.ini or .json), "*" for the
  // camera's own store, or "0x%08x" for an address in the camera.
  virtual int32_t export_Cfg(const char* /*target*/) { return E_NOTIMPL; }

  // What a capture records of the camera: monochrome output, the pixel size of a
  // resolution (micrometres) and the serial number (the serial-number interface;
  // `text` holds 32 bytes).
  virtual int32_t get_Chrome(int32_t* /*mono*/) { return E_NOTIMPL; }
  // S_OK (0) for a monochrome camera, S_FALSE (1) for a colour one.
  virtual int32_t get_MonoMode() { return E_NOTIMPL; }
  // Colour (0) or grey (1) output, and binning (0) or skipping (1) of the reduced
  // resolutions.
  virtual int32_t put_Chrome(int32_t /*mono*/) { return E_NOTIMPL; }
  virtual int32_t put_Mode(int32_t /*skip*/) { return E_NOTIMPL; }
  virtual int32_t get_Mode(int32_t* /*skip*/) { return E_NOTIMPL; }
  // The speed level of a camera without frame-rate control: 0 .. get_MaxSpeed.
  virtual int32_t put_Speed(uint16_t /*level*/) { return E_NOTIMPL; }
  virtual int32_t get_Speed(uint16_t* /*level*/) { return E_NOTIMPL; }
  virtual uint32_t get_MaxSpeed() { return uint32_t(E_NOTIMPL); }
  virtual int32_t get_PixelSize(uint32_t /*index*/, float* /*x*/, float* /*y*/) { return E_NOTIMPL; }
  virtual int32_t get_SerialNumber(char* /*text*/) { return E_NOTIMPL; }

  // Colour: temperature (2000..15000) and tint (200..2500) in temperature/tint
  // mode, or three gains (red, green, blue; -127..127) in gain mode; hue
  // (-180..180), saturation (0..255), brightness, contrast (-255..255) and gamma
  // (20..180, 100 neutral); the light-source frequency (0 AC 60 Hz, 1 AC 50 Hz,
  // 2 DC); three black offsets (red, green, blue).
  virtual int32_t put_TempTint(int32_t /*temperature*/, int32_t /*tint*/) { return E_NOTIMPL; }
  virtual int32_t get_TempTint(int32_t* /*temperature*/, int32_t* /*tint*/) { return E_NOTIMPL; }
  virtual int32_t put_WhiteBalanceGain(const int32_t* /*gain*/) { return E_NOTIMPL; }
  virtual int32_t get_WhiteBalanceGain(int32_t* /*gain*/) { return E_NOTIMPL; }
  virtual int32_t put_Hue(int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Hue(int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t put_Saturation(int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Saturation(int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t put_Brightness(int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Brightness(int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Contrast(int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t put_Contrast(int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_Gamma(int32_t* /*value*/) { return E_NOTIMPL; }
  virtual int32_t put_Gamma(int32_t /*value*/) { return E_NOTIMPL; }
  virtual int32_t get_HZ(int32_t* /*hz*/) { return E_NOTIMPL; }
  virtual int32_t put_BlackBalance(const uint16_t* /*offsets*/) { return E_NOTIMPL; }
  virtual int32_t get_BlackBalance(uint16_t* /*offsets*/) { return E_NOTIMPL; }
  // The model's deepest bit depth (8 to 16; E_NOTIMPL as an unsigned value without
  // one) and whether the current raw format has more than 8 bits (*deep 1).
  virtual uint32_t get_MaxBitDepth() { return uint32_t(E_NOTIMPL); }
  virtual int32_t get_BitDepth(int32_t* /*deep*/) { return E_NOTIMPL; }
  // One-shot balances: the library calls the function on a thread of its own when
  // done, with the new temperature and tint, the three gains or the three offsets.
  using TempTintCallback = void (*)(int32_t temperature, int32_t tint, void* context);
  using WhiteBalanceCallback = void (*)(const int32_t gain[3], void* context);
  using BlackBalanceCallback = void (*)(const uint16_t offsets[3], void* context);
  virtual int32_t AwbOnce(TempTintCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }
  virtual int32_t AwbInit(WhiteBalanceCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }
  virtual int32_t AbbOnce(BlackBalanceCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }

  // Output levels: a low and a high input level per channel (blue, green, red,
  // grey). The second interface adds a mode (0 manual, 1 once, 2 continuous, 0xFFFE
  // off) and an area (null: the whole picture); LevelRangeAuto sets them once from
  // the picture. The library calls the chrome function (on a thread of its own) when
  // the camera switched between colour and grey, and the histogram function for each
  // frame while it is registered (null removes either): counts of 2^bits bins per
  // channel, bits in the low byte of `format`, 0x8000 for one grey channel.
  struct LevelArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  using ChromeCallback = void (*)(void* context);
  using HistogramCallback = void (*)(const void* counts, uint32_t format, uint32_t length, void* context);
  virtual int32_t LevelRangeAuto() { return E_NOTIMPL; }
  virtual int32_t put_LevelRange(const uint16_t* /*low*/, const uint16_t* /*high*/) { return E_NOTIMPL; }
  virtual int32_t get_LevelRange(uint16_t* /*low*/, uint16_t* /*high*/) { return E_NOTIMPL; }
  virtual int32_t put_LevelRangeV2(uint16_t /*mode*/, const LevelArea* /*area*/, const uint16_t* /*low*/,
                                   const uint16_t* /*high*/) {
    return E_NOTIMPL;
  }
  virtual int32_t get_LevelRangeV2(uint16_t* /*mode*/, LevelArea* /*area*/, uint16_t* /*low*/, uint16_t* /*high*/) {
    return E_NOTIMPL;
  }
  virtual int32_t put_ChromeCallback(ChromeCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }
  virtual int32_t GetHistogramV2(HistogramCallback /*callback*/, void* /*context*/) { return E_NOTIMPL; }
  // The negative picture (non-zero: on).
  virtual int32_t put_Negative(int32_t /*on*/) { return E_NOTIMPL; }
  virtual int32_t get_Negative(int32_t* /*on*/) { return E_NOTIMPL; }
  // Stops the device, closes it and frees the handle: the calls are of no use after it.
  virtual void Close() {}

  // The camera's presets, asked for at each use; null when the camera has none. The
  // object stays the camera's and lives until the next call.
  virtual PresetCalls* Preset() { return nullptr; }
};

}  // namespace kestrix
