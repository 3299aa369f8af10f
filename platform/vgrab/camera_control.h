// The two control interfaces an engine device hands out through
// vgrab_get_interface: the video amplifier (gain and picture controls) and the camera
// control (exposure and lens), with the published identifiers and slot layout that
// callers of a DirectShow-class device use. They sit over the device's V4L2 controls.
//
// Units as callers read them: exposure (camera control property 4) is a whole power
// of two of a second (1/32 s reads -5); flags 1 automatic, 2 manual. Each interface is
// reference-counted and frees itself on the last Release; it keeps the device's
// control access alive, which answers E_FAIL once the device is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/guid.h"

namespace vgrab {

inline constexpr win::GUID kIID_IAMVideoProcAmp{
    0xC6E13360, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr win::GUID kIID_IAMCameraControl{
    0xC6E13370, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr win::GUID kIID_IUnknownControl{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// A property the device does not have.
inline constexpr int32_t kPropertyUnsupported = int32_t(0x80070490u);

enum VideoProcAmpProperty : int32_t {
  kProcAmpBrightness = 0,
  kProcAmpContrast = 1,
  kProcAmpHue = 2,
  kProcAmpSaturation = 3,
  kProcAmpSharpness = 4,
  kProcAmpGamma = 5,
  kProcAmpWhiteBalance = 7,
  kProcAmpBacklight = 8,
  kProcAmpGain = 9,
  kProcAmpPowerLine = 13,
};
enum CameraControlProperty : int32_t {
  kCameraPan = 0,
  kCameraTilt = 1,
  kCameraZoom = 3,
  kCameraExposure = 4,
  kCameraFocus = 6,
};
inline constexpr int32_t kControlAuto = 1, kControlManual = 2;

// Both interfaces have this slot layout.
struct IControlInterface {
  virtual int32_t QueryInterface(const win::GUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual int32_t GetRange(int32_t property, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* def,
                           int32_t* caps) = 0;
  virtual int32_t Set(int32_t property, int32_t value, int32_t flags) = 0;
  virtual int32_t Get(int32_t property, int32_t* value, int32_t* flags) = 0;
};
struct IAMVideoProcAmp : IControlInterface {};
struct IAMCameraControl : IControlInterface {};

// The device's controls by V4L2 control id; HRESULTs out (E_NOTIMPL for a control the
// device lacks).
// A control as the device describes it, for the dialog that lists them all.
struct ControlInfo {
  enum class Kind : uint8_t { kInteger, kBoolean, kMenu };
  uint32_t id = 0;
  std::string name;
  Kind kind = Kind::kInteger;
  int32_t minimum = 0, maximum = 0, step = 1, def = 0;
  bool read_only = false;
  std::vector<std::pair<int32_t, std::string>> menu;  // kMenu: the entries the device names
};

class ControlAccess {
 public:
  virtual ~ControlAccess() = default;
  virtual int32_t Range(uint32_t id, int32_t* minimum, int32_t* maximum, int32_t* step, int32_t* def) = 0;
  virtual int32_t Read(uint32_t id, int32_t* value) = 0;
  virtual int32_t Write(uint32_t id, int32_t value) = 0;
  // Every integer, boolean and menu control the device has and does not disable.
  virtual std::vector<ControlInfo> List() { return {}; }
};

// Whether one of the two interfaces offers the V4L2 control `id` (as a property's
// value or as its automatic switch).
bool MappedByInterfaces(uint32_t id);

// New interfaces with one reference each.
IAMVideoProcAmp* MakeVideoProcAmp(std::shared_ptr<ControlAccess> access);
IAMCameraControl* MakeCameraControl(std::shared_ptr<ControlAccess> access);

// Exposure conversions: V4L2 counts 100 us; callers count whole powers of two of a
// second, rounded to the nearest.
int32_t ExposureLog2FromUnits(int32_t units_100us);
int32_t ExposureUnitsFromLog2(int32_t log2_seconds);

}  // namespace vgrab
