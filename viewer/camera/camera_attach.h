// What the camera pane learns of an attached camera: the answers each kind of camera
// gave to the probe's questions, and what they make of the pane's state (format
// class, colour, capability flags, panel variant). Gathering the answers from the
// libraries is the call layers' part; everything decided from them is here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "camera_pane_state.h"

namespace kestrix {
class CameraCalls;
}

namespace kestrix::camera {

inline constexpr int32_t kNotImplemented = int32_t(0x80004001u);

// Whether a camera implements an option: a read without an output answers anything
// but not implemented. False without a camera.
bool OptionImplemented(CameraCalls* camera, uint32_t option);
// A model default the camera answers by name ("deflownoise"): the call's result,
// none when it fails or there is no camera.
std::optional<int32_t> ModelDefault(CameraCalls* camera, const char* name);

// The options whose answers the Ostrel probe reads, in the order it asks.
inline constexpr uint32_t kProbedOptions[] = {105, 37, 46, 53, 110, 87, 92, 118, 75, 58};

struct OstrelAnswers {
  uint64_t queriedFlags = 0;  // the flags of the model the camera reports
  bool isepf = false;         // capability "isepf" answered 1
  bool supportsGain = false;  // capability "issupportgain" answered 1
  int formatListLength = 0;   // 0: no list
  int firstFormat = 0;
  // Each probed option's result code, in the order of kProbedOptions.
  int32_t optionResults[std::size(kProbedOptions)] = {kNotImplemented, kNotImplemented, kNotImplemented,
                                                      kNotImplemented, kNotImplemented, kNotImplemented,
                                                      kNotImplemented, kNotImplemented, kNotImplemented,
                                                      kNotImplemented};
  int binningNumber = 0;
  bool filterWheelConnected = false;  // an enumerated device with flag bit 44
};

// Asks an Ostrel camera the probe's questions, and switches its vignetting
// correction off on the way (an attach always does). `filterWheelConnected`: an
// enumerated device announces a filter wheel.
OstrelAnswers GatherOstrelAnswers(CameraCalls& camera, bool filterWheelConnected);

// Whether a device that `enumerate` lists (the camera library's EnumV2) announces a
// filter wheel (model flag bit 44). False without the function or without devices.
using EnumerateDevices = unsigned (*)(CameraDevice* devices);
// The camera library's open by a listed device's id (the handle, or null).
using OpenDeviceById = HOstrel (*)(const char* id);
bool FilterWheelAmong(EnumerateDevices enumerate);

// The format class from the reported flags and the camera's format list.
uint8_t FormatClassOf(uint64_t flags, bool isepf, int listLength, int firstFormat);

// Applies an Ostrel camera's answers; the model flags are those of the state's copy
// of the model information.
void ApplyOstrelProbe(const OstrelAnswers& answers, CameraPaneState& state);

// Applies a Varnix camera's device block (copied into the state).
void ApplyVarnixProbe(const VarnixDeviceInfo& device, CameraPaneState& state);

struct EngineAnswers {
  bool hisBandwidthRange = false;   // HIS property 50: minimum below maximum
  bool hisLightRange = false;       // HIS property 51: minimum below maximum
  bool samLightRange = false;       // SAM property 39 answered a range
  int distinctCodecs = 0;           // of the device's capture capabilities
  bool liveWindow = false;
  std::string devicePath;           // the live window's device path
  // A DirectShow-class camera's white-balance capability bits; empty when the range
  // query failed.
  std::optional<uint32_t> whiteBalanceCaps;
};

// Applies what an engine device answered; `state.familyFlags` holds the device's.
void ApplyEngineProbe(const EngineAnswers& answers, CameraPaneState& state);

// The values that decide the groups, before and after an attach.
struct GroupDecision {
  int panelVariant;
  uint8_t formatClass;
  int isColor;
  CapabilityFlags caps;
};
// Flags count as true or false; the conversion-gain variant and the format class by value.
bool GroupsDiffer(const GroupDecision& before, const GroupDecision& after);

}  // namespace kestrix::camera
