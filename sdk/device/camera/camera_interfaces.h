// The secondary interfaces of a camera object, in slot order. Seven of them begin
// with the three IUnknown slots and are handed out by QueryInterface; ImplCallback
// (how the device and pipeline bases report to the camera object) and IAF (the lens
// controller's register and storage access) are internal and have no IUnknown part.
// Like ICam they are pure virtual structs without destructor or data.
#pragma once

#include <cstdint>

#include "device/camera/icam.h"

namespace ostrel {

// One override of these three in the implementing class fills the slots of each interface that
// carries them. The macro has to come first in a struct: slots follow declaration order, so a
// method placed above it would push QueryInterface, AddRef and Release off slots 0 to 2.
#define OSTREL_IUNKNOWN_SLOTS                                         \
  virtual HRESULT QueryInterface(const win::GUID& iid, void** out) = 0; \
  virtual uint32_t AddRef() = 0;                                      \
  virtual uint32_t Release() = 0;

struct IStillImage {
  OSTREL_IUNKNOWN_SLOTS
  virtual HRESULT put_StillSize(int32_t width, int32_t height) = 0;
  virtual HRESULT get_StillSize(int32_t* width, int32_t* height) = 0;
  virtual HRESULT put_eStillSize(uint32_t index) = 0;
  virtual HRESULT get_eStillSize(uint32_t* index) = 0;
  virtual uint32_t get_StillResolutionNumber() = 0;
  virtual HRESULT get_StillResolution(uint32_t index, int32_t* width, int32_t* height) = 0;
};

// Neither text method takes a length, so the signature cannot tell the implementation how much
// room there is; the caller has to bring a large enough buffer. The same holds for the text
// methods of IVersion.
struct ISerialNumber {
  OSTREL_IUNKNOWN_SLOTS
  virtual HRESULT get_SerialNumber(char* text) = 0;
  virtual HRESULT get_ModelName(char* text) = 0;
};

struct IInternal {
  OSTREL_IUNKNOWN_SLOTS
  virtual uint32_t get_ResolutionFrameRate() = 0;
  virtual uint32_t get_ResolutionFrameRateN(uint32_t index) = 0;
  virtual HRESULT put_FrameHook(FrameHook hook, void* ctx, int32_t mode) = 0;
  virtual HRESULT put_ModeTime(int32_t trigger, int32_t value) = 0;
  virtual HRESULT get_ModeTime(int32_t trigger, int32_t* value) = 0;
  virtual HRESULT put_PipelineMode(int32_t mode) = 0;
  virtual HRESULT get_PipelineMode(int32_t* mode) = 0;
};

struct IPreset {
  OSTREL_IUNKNOWN_SLOTS
  virtual uint32_t get_PresetCount() = 0;
  // Text widths differ within this interface: a name comes out as 16-bit characters here, while
  // add_Preset takes 8-bit ones.
  virtual HRESULT get_PresetName(char16_t* name) = 0;
  // Records cross as untyped pointers here and in put_Presets, so the compiler does not check
  // their layout; caller and implementation must agree on it.
  virtual HRESULT get_Preset(int32_t index, void* record) = 0;
  virtual HRESULT add_Preset(const char* name) = 0;
  virtual HRESULT load_Preset(int32_t index) = 0;
  virtual HRESULT put_Preset(uint32_t index) = 0;
  virtual HRESULT put_Presets(const void* records, uint32_t count) = 0;
};

// Slot n raises the event of the table in camera_events.h, then calls the stored
// completion callback.
struct ImplCallback {
  // With no IUnknown part, this is slot 0. New methods belong at the end, because a method
  // inserted in between would shift the slots after it away from their events.
  virtual void OnExposure() = 0;
  virtual void OnTempTint(int32_t temp, int32_t tint) = 0;
  // An array parameter is a plain pointer to the compiler: the 3 documents what the caller must
  // supply and is not checked. OnBlackBalance follows the same rule.
  virtual void OnWhiteBalance(const int32_t gain[3]) = 0;
  virtual void OnChrome() = 0;
  virtual void OnBlackBalance(const uint16_t level[3]) = 0;
  virtual void OnFlatFieldDone() = 0;
  virtual void OnDarkFieldDone() = 0;
  virtual void OnFpncDone() = 0;
};

struct IVersion {
  OSTREL_IUNKNOWN_SLOTS
  virtual HRESULT get_FwVersion(char* text) = 0;
  virtual HRESULT get_HwVersion(char* text) = 0;
  virtual HRESULT get_ProductionDate(char* text) = 0;
  virtual HRESULT get_FpgaVersion(char* text) = 0;
  virtual HRESULT get_Revision(uint16_t* revision) = 0;
};

struct IST4 {
  OSTREL_IUNKNOWN_SLOTS
  virtual HRESULT ST4PlusGuide(uint32_t direction, uint32_t duration) = 0;
  // The state comes back in the return value itself, as there is no out parameter.
  virtual HRESULT ST4PlusGuideState() = 0;
};

struct IUpdate {
  OSTREL_IUNKNOWN_SLOTS
  virtual HRESULT WriteFlashPage(uint32_t area, const void* data, uint32_t length, uint32_t position) = 0;
  virtual HRESULT FlashBusy(uint32_t area) = 0;
  virtual HRESULT SelectFlash(uint32_t target) = 0;
  virtual HRESULT ResetDevice(uint32_t a, uint32_t b, uint32_t c) = 0;
  virtual HRESULT Reboot() = 0;
  virtual HRESULT ReadFlashPage(uint32_t area, void* buffer, uint32_t length, uint32_t position) = 0;
  virtual HRESULT Erase(uint32_t area, uint32_t block) = 0;
  // Length comes before the data here and in bFWRead, the reverse of WriteFlashPage and
  // ReadFlashPage.
  virtual HRESULT bFWWrite(uint32_t length, const void* data) = 0;
  virtual HRESULT bFWRead(uint32_t length, void* buffer) = 0;
  virtual HRESULT ProgramFpga(uint32_t area, const void* data, FlashProgress progress, void* ctx) = 0;
};

// The first slot is WriteLensRegister, so a pointer to this part must never be used as an
// IUnknown.
struct IAF {
  virtual HRESULT WriteLensRegister(uint16_t address, uint16_t value) = 0;
  virtual HRESULT ReadLensRegister(uint16_t address, uint16_t* value) = 0;
  // Success is the number of bytes moved and not S_OK: four bytes written answer 4. Callers should
  // test for a negative result. Addresses count from the start of the lens storage, not of the
  // device's storage.
  virtual HRESULT WriteLensStorage(uint32_t address, const uint8_t* buffer, uint32_t length) = 0;
  virtual HRESULT ReadLensStorage(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
};

#undef OSTREL_IUNKNOWN_SLOTS

// Interface identifiers QueryInterface answers.
inline constexpr win::GUID kIID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Asking for this identifier or for IUnknown gives the same pointer, the handle itself.
inline constexpr win::GUID kIID_ICam{0x66B8EAB5, 0xB594, 0x4141, {0x95, 0xFC, 0x69, 0x1A, 0x81, 0xB4, 0x45, 0xF6}};
// These values are a binary contract: a caller built with the old bytes would get E_NOINTERFACE
// after a change.
inline constexpr win::GUID kIID_IStillImage{
    0xE978EEA0, 0xA0FF, 0x465F, {0xAB, 0x35, 0x65, 0x90, 0x7B, 0x8C, 0x62, 0xAC}};
inline constexpr win::GUID kIID_ISerialNumber{
    0xE12D4B13, 0x333F, 0x4EAE, {0xBC, 0x89, 0x04, 0x46, 0xD1, 0xFC, 0x63, 0x4D}};
inline constexpr win::GUID kIID_IInternal{
    0xF58A8E13, 0x175A, 0x40DB, {0xA2, 0xB2, 0x41, 0xCA, 0x34, 0x07, 0xCB, 0x96}};
inline constexpr win::GUID kIID_IPreset{0x6462E923, 0x5FB3, 0x449B, {0xBA, 0x1B, 0x48, 0xA7, 0x9F, 0xB8, 0x0A, 0x8A}};
inline constexpr win::GUID kIID_IVersion{0xFC69B0C7, 0x6140, 0x4FE7, {0xB3, 0x85, 0x47, 0x3E, 0x5E, 0xA8, 0x78, 0x87}};
inline constexpr win::GUID kIID_IST4{0x29867037, 0x78A9, 0x432F, {0xBF, 0x33, 0xA3, 0xCF, 0xE0, 0xD6, 0xC9, 0xB3}};
inline constexpr win::GUID kIID_IUpdate{0x5C87A638, 0x4574, 0x40D4, {0x9E, 0x1D, 0x69, 0xD7, 0x0F, 0xCD, 0xB2, 0x32}};

}  // namespace ostrel
