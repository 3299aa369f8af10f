// The capture format of the capture group (RGB24, RAW or RGB48): which formats the
// attached camera can deliver, the choice kept in the profile under a section of
// the dialog that shows it, and the engine told of every choice.
#pragma once

#include <cstdint>

#include "engine_calls.h"

class QComboBox;
class ProfileStore;

namespace kestrix {
class CameraCalls;
}  // namespace kestrix

namespace kestrix::camera {

inline constexpr uint32_t kCaptureFormatRgb24 = 0, kCaptureFormatRaw = 1, kCaptureFormatRgb48 = 2;

// What the format list depends on: the camera kind, the Ostrel camera's calls (null
// for other kinds), the engine and the profile (null: nothing stored or read).
struct CaptureFormatSource {
  uint32_t kind = 0;
  CameraCalls* camera = nullptr;
  EngineCalls engine{0};
  ProfileStore* profile = nullptr;
};

// The model flag of cameras whose RAW capture may go through the engine's image
// processing.
inline constexpr uint64_t kModelEngineIsp = 0x40000;

// Whether a RAW capture must snap a still: the model (`kModelEngineIsp`) and the
// camera ("supportenisp") let the engine's image processing run the stream, and it
// does, so the preview frame is not the raw one.
bool RawCaptureNeedsStill(const CaptureFormatSource& source, uint32_t format, uint64_t modelFlags);

class CaptureFormatChoice {
 public:
  // `section`: the profile section of the dialog ("CameraPreview", "CameraTrigger").
  explicit CaptureFormatChoice(const char* section) : section_(section) {}

  // The stored choice; values outside 0..2 read as RGB24.
  void Load(const ProfileStore* profile);
  uint32_t value() const { return value_; }

  // Lists the formats the source can deliver in `combo` (item data: the format),
  // adjusts the choice to them, selects it and tells the engine. Without an engine
  // the combo is left empty and disabled.
  void Fill(QComboBox& combo, const CaptureFormatSource& source);
  // The user picked the entry with item data `format`.
  void Choose(int format, const CaptureFormatSource& source);
  // Back to RGB24 after a preset's defaults were loaded: selected, sent and stored.
  void Reset(QComboBox& combo, const CaptureFormatSource& source);

 private:
  const char* section_;
  uint32_t value_ = kCaptureFormatRgb24;
};

}  // namespace kestrix::camera
