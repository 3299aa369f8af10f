// The record the camera pane shares with its dialogs: which camera is open, how it
// is reached, what it can do and what the program is busy with. The pane alone
// writes it, on the user-interface thread; dialogs read the field at every use.
#pragma once

#include <cstdint>
#include <cstring>

#include "ostrel.h"
#include "varnix.h"

namespace kestrix::camera {

// Camera kinds (`CameraPaneState::kind`); other values are kept and offer no controls.
inline constexpr uint32_t kNoCamera = 0;
inline constexpr uint32_t kOstrelCamera = 1;
inline constexpr uint32_t kVarnixCamera = 2;
inline constexpr uint32_t kEngineDevice = 3;

// Activity bits.
inline constexpr uint32_t kActivityVideoRecording = 0x001;
inline constexpr uint32_t kActivityVideoSized = 0x002;
inline constexpr uint32_t kActivityStillPending = 0x004;
inline constexpr uint32_t kActivityBatchRecording = 0x008;
inline constexpr uint32_t kActivityBroadcast = 0x010;
inline constexpr uint32_t kActivityFirstEngineDialog = 0x020;
inline constexpr uint32_t kActivityLiveFrameClosed = 0x040;
inline constexpr uint32_t kActivityTriggerChanged = 0x080;
inline constexpr uint32_t kActivityEngineDialog = 0x100;
inline constexpr uint32_t kActivityLiveStacking = 0x200;
inline constexpr uint32_t kActivityLiveStitching = 0x400;
inline constexpr uint32_t kActivityFocusStacking = 0x800;

// Family flags of an engine device and of the focus hardware.
inline constexpr uint32_t kFamilyFbs = 0x001;
inline constexpr uint32_t kFamilyHis = 0x002;
inline constexpr uint32_t kFamilyHisLow = 0x004;
inline constexpr uint32_t kFamilySam = 0x008;
inline constexpr uint32_t kFamilyHisExtended = 0x010;
inline constexpr uint32_t kFamilyHisAbove10 = 0x020;
inline constexpr uint32_t kFamilyFocusAf = 0x040;
inline constexpr uint32_t kFamilyFocusAfdm = 0x080;
inline constexpr uint32_t kFamilyCodec = 0x100;
inline constexpr uint32_t kFamilyFocusEfl = 0x200;

// A device with none of these bits is a plain DirectShow-class camera.
inline constexpr bool IsPlainEngineDevice(uint32_t familyFlags) {
  return (familyFlags & (kFamilyFbs | kFamilyHis | kFamilySam | kFamilyHisExtended)) == 0;
}

// What the attached camera offers, one flag per dialog group, named as the profile
// values that keep them. `SupportCG` is a dialog variant 0..3, `SupportHardwareBin`
// is kept as read; the others are 0 or 1.
struct CapabilityFlags {
  int IsCool = 1;
  int IsSampling = 1;
  int Readout = 0;
  int IsHeat = 1;
  int IsBlackLevel = 1;
  int SupportCG = 0;
  int SupportBps = 0;
  int SupportLightSource = 0;
  int SupportAF = 0;
  int SupportAFDM = 0;
  int SupportEfl = 0;
  int SupportMotor = 0;
  int Precise = 0;
  int SupportNR = 0;
  int SupportCDS = 0;
  int SupportShutter = 0;
  int SupportHDR = 0;
  int SupportCodec = 0;
  int SupportOverclock = 0;
  int SupportBandwidth = 0;
  int SupportHardwareBin = 0;
  int Fw = 0;

  friend bool operator==(const CapabilityFlags&, const CapabilityFlags&) = default;
};

// One capability flag by its profile name, for the loops that read and write them all.
struct CapabilityField {
  const char* name;
  int CapabilityFlags::*member;
};
inline constexpr CapabilityField kCapabilityFields[] = {
    {"IsCool", &CapabilityFlags::IsCool},
    {"IsSampling", &CapabilityFlags::IsSampling},
    {"Readout", &CapabilityFlags::Readout},
    {"IsHeat", &CapabilityFlags::IsHeat},
    {"SupportCG", &CapabilityFlags::SupportCG},
    {"SupportBps", &CapabilityFlags::SupportBps},
    {"SupportLightSource", &CapabilityFlags::SupportLightSource},
    {"SupportAF", &CapabilityFlags::SupportAF},
    {"SupportAFDM", &CapabilityFlags::SupportAFDM},
    {"SupportEfl", &CapabilityFlags::SupportEfl},
    {"SupportMotor", &CapabilityFlags::SupportMotor},
    {"Precise", &CapabilityFlags::Precise},
    {"SupportNR", &CapabilityFlags::SupportNR},
    {"SupportCDS", &CapabilityFlags::SupportCDS},
    {"SupportShutter", &CapabilityFlags::SupportShutter},
    {"SupportHDR", &CapabilityFlags::SupportHDR},
    {"SupportCodec", &CapabilityFlags::SupportCodec},
    {"IsBlackLevel", &CapabilityFlags::IsBlackLevel},
    {"SupportOverclock", &CapabilityFlags::SupportOverclock},
    {"SupportBandwidth", &CapabilityFlags::SupportBandwidth},
    {"SupportHardwareBin", &CapabilityFlags::SupportHardwareBin},
    {"Fw", &CapabilityFlags::Fw},
};

struct CameraPaneState {
  uint32_t kind = kNoCamera;
  uint64_t engineHandle = 0;   // the engine's source handle of the live window
  void* camera = nullptr;      // ICam* (kind 1) or the Varnix handle (kind 2)
  uint32_t activity = 0;
  uint32_t familyFlags = 0;
  uint8_t formatClass = 1;     // 0 none, 1 bit depth, 2 three-format, 3 pixel-format list
  int isColor = 1;
  VarnixDeviceInfo varnixInfo{};  // zero unless kind is 2
  ModelInfo modelInfo{};          // zero when the live frame gives none
  CapabilityFlags caps;
  int panelVariant = 0;

  void ClearDeviceBlocks() {
    std::memset(static_cast<void*>(&varnixInfo), 0, sizeof varnixInfo);
    std::memset(static_cast<void*>(&modelInfo), 0, sizeof modelInfo);
  }
};

static_assert(sizeof(VarnixDeviceInfo) == 1672, "the Varnix device block is stored whole");
static_assert(sizeof(ModelInfo) == 176, "the Ostrel model information is stored whole");

}  // namespace kestrix::camera
