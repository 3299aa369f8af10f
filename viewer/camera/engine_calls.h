// The capture engine's functions that the camera pane and its dialogs call, on the
// engine handle of the live source (CameraPaneState::engineHandle). Every call runs
// on the user-interface thread; with no handle every call fails and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_attach.h"

struct VgrabEngine;
struct VgrabDevice;

namespace win {
struct GUID;
}

namespace kestrix::camera {

struct PropertyRange {
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t def = 0;
};

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const FrameSize&) const = default;
};

// One capture format the engine lists (its 80-byte record): size and codec.
struct EngineCapability {
  FrameSize size;
  uint32_t fourcc = 0;
};

class EngineCalls {
 public:
  explicit EngineCalls(uint64_t engineHandle);

  bool Valid() const { return engine_ != nullptr; }

  // Family properties: a negative answer is failure (nothing read); put results are
  // not checked by the callers.
  std::optional<int32_t> GetFbs(int32_t id) const;
  void PutFbs(int32_t id, int32_t value) const;
  std::optional<int32_t> GetHis(int32_t id) const;
  void PutHis(int32_t id, int32_t value) const;
  std::optional<PropertyRange> RangeHis(int32_t id) const;
  std::optional<int32_t> GetSam(int32_t id) const;
  void PutSam(int32_t id, int32_t value) const;
  std::optional<PropertyRange> RangeSam(int32_t id) const;

  // A referenced interface of the open device, or null; the caller releases it.
  void* GetInterface(const win::GUID& iid) const;
  // The device record (identifier, display name), or null.
  const VgrabDevice* Info() const;
  // Whether the engine reports device names (renaming is offered).
  static bool EnumName();

  bool GetNegative() const;
  void PutNegative(bool on) const;
  // Flips: bit 0 horizontal, bit 1 vertical; the put changes only the masked bits.
  int32_t GetFlip() const;
  void PutFlip(int32_t value, int32_t mask) const;
  // Grey pictures: non-zero while the pictures are grey; 1 turns them grey.
  int32_t GetChrome() const;
  void PutChrome(int32_t grey) const;
  // The live format's FourCC, 0 when there is none.
  uint32_t GetFourcc() const;

  // Dark field: on, held, switch, collect 1..99 frames, import and export (HRESULTs).
  bool IsDfc() const;
  bool HasDfc() const;
  int32_t DfcEnable(bool on) const;
  int32_t DfcOnce(int32_t frames) const;
  int32_t DfcImport(const std::string& path) const;
  int32_t DfcExport(const std::string& path) const;
  // Flat field, the same six.
  bool IsFfc() const;
  bool HasFfc() const;
  int32_t FfcEnable(bool on) const;
  int32_t FfcOnce(int32_t frames) const;
  int32_t FfcImport(const std::string& path) const;
  int32_t FfcExport(const std::string& path) const;

  // The live or still capture formats in the engine's order (empty when none).
  std::vector<EngineCapability> Capabilities(bool still) const;
  bool HasStill() const;
  std::optional<FrameSize> VideoSize() const;
  std::optional<FrameSize> StillSize() const;
  // The still capture format: 0 RGB24, 1 RAW, 2 RGB48.
  void PutCapture(int32_t format) const;
  bool EnIsp() const;
  // Mode 0 video, 1 software, 2 external; run 0 idle, 1 single, 2 loop, 3 triggered
  // recording, 4 multiple. The result is not checked.
  void PutTrigger(int32_t mode, int32_t run) const;

  // Recording: `rename` in and out (show the rename prompt); non-negative on success.
  int32_t CaptureMicro(int32_t flags, int32_t* rename) const;
  int32_t CaptureAstro(const std::string& path, int32_t timeLimit, int32_t frameLimit) const;
  bool Capturing() const;
  int32_t StopCapture() const;

 private:
  VgrabEngine* engine_;
};

// One of the device's control interfaces (the camera control or the video
// amplifier), held for the time of a few calls and released at the end; empty when
// the device has none. Flags 1 automatic, 2 manual.
class EngineControl {
 public:
  struct Range {
    int32_t minimum = 0, maximum = 0, def = 0, caps = 0;
  };
  struct Value {
    int32_t value = 0, flags = 0;
  };
  static EngineControl CameraControl(const EngineCalls& engine);
  static EngineControl VideoProcAmp(const EngineCalls& engine);
  // Takes over one reference of a control interface (or null).
  static EngineControl Adopt(void* object) { return EngineControl(object); }
  EngineControl(EngineControl&& other) noexcept;
  EngineControl& operator=(EngineControl&&) = delete;
  ~EngineControl();

  explicit operator bool() const { return object_ != nullptr; }
  std::optional<Range> GetRange(int32_t property) const;
  std::optional<Value> Get(int32_t property) const;
  int32_t Set(int32_t property, int32_t value, int32_t flags) const;

 private:
  explicit EngineControl(void* object);
  void* object_;
};

// The distinct codecs of the engine's live capture formats, in record order.
std::vector<uint32_t> GetEngineFourccList(const EngineCalls& engine);

// What an engine device answers to the camera probe: the HIS bandwidth and light
// ranges, the SAM light range, its codecs, its device path and, for a plain device,
// the white-balance capability of its video amplifier.
EngineAnswers GatherEngineAnswers(const EngineCalls& engine, uint32_t familyFlags);

}  // namespace kestrix::camera
