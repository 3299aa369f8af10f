#pragma once
// The colour composite's arithmetic, without Qt: the channel record the composite
// dialog holds, the brightness, contrast and gamma curve, the tinted, shifted and
// saturating sum of the channels and the automatic fit of brightness and contrast.
// The live worker (composite_worker.h) runs the same calls on its own thread.
//
// The channel record is `composite::CompositeChannel`: the view's hand-over record of
// the same name (view/view_services.h) is one source window, this is one channel of
// the dialog.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/dib.h"

namespace kestrix::composite {

inline constexpr int32_t kNeutralTone = 50;
inline constexpr uint32_t kWhite = 0xFFFFFF;

// Brightness, contrast and gamma, 0..100 each, 50 leaving a picture unchanged.
struct ToneValues {
  int32_t brightness = kNeutralTone;
  int32_t contrast = kNeutralTone;
  int32_t gamma = kNeutralTone;
  bool Neutral() const {
    return brightness == kNeutralTone && contrast == kNeutralTone && gamma == kNeutralTone;
  }
  friend bool operator==(const ToneValues&, const ToneValues&) = default;
};

// One channel of the composite, kept by value in the dialog's channel vector.
struct CompositeChannel {
  std::string name;  // UTF-8; the source's file name, empty for live channels
  // The channel's picture, owned with the dialog: image mode a copy of the source
  // window's picture taken at opening, so a source window may close or change; live
  // mode the captured frame. Shared, so copies of the vector (the source images
  // dialog) keep the pictures and can be compared by identity.
  std::shared_ptr<const Dib> image;
  bool awaitingCapture = false;  // live: waits for its capture (image then null)
  ToneValues tone;
  bool listed = false;  // part of the composite (in the list); else in the source box
  uint32_t colour = kWhite;  // 0x00BBGGRR
  int32_t offsetX = 0;  // pixels, positive to the right
  int32_t offsetY = 0;  // rows, positive towards higher (bottom-up) row numbers
  bool background = false;  // the background image; its colour is white
  bool enabled = true;  // only listed and enabled channels are rendered
  double resolution = 0;  // the source's calibration; 0 for live channels
  uint32_t autoExposure = 0;  // the camera at capture (live)
  uint32_t exposureTime = 0;  // microseconds
  uint32_t gain = 0;
  std::string dyeName;  // UTF-8; empty: looked up by colour

  // Whether the settings remembered at capture can be applied again: auto exposure
  // with time and gain 0, or manual exposure with both non-zero.
  bool HasExposure() const;
  // Has a picture of its own (not awaiting capture, not empty).
  bool HasImage() const { return image && !image->empty(); }
};

// What a render reads: the channels and the composite's form and global values. In
// live mode every field but `liveColour` is read and written under the composite's
// mutex (see CompositeWorker); `liveColour` is also read by the capture thread before
// it takes the mutex, so it is atomic.
struct CompositeScene {
  std::vector<CompositeChannel> channels;
  ToneValues tone;  // global
  int32_t offsetX = 0, offsetY = 0;  // global
  // Fixed while a composite is open (the capture thread reads them unlocked).
  int32_t width = 0, height = 0;
  int32_t sampleBits = 8;  // 8, or 10..16 for composites of 48-bit pixels
  bool bestFitAll = false;  // render without any tone adjustment, for the global fit
  Dib liveBuffer;  // live: the latest frame, 24-bit
  std::atomic<int32_t> liveColour{-1};  // colour of the channel awaiting capture; -1 none

  uint32_t PixelBits() const { return sampleBits > 8 ? 48u : 24u; }
};

// A zeroed picture of the composite's form: 40-byte header, bit count sampleBits x 3,
// rows of 24 bits (8-bit samples) or 48 bits a pixel. Empty for a size that does not
// fit or when memory runs out.
Dib AllocateCompositePicture(int32_t width, int32_t height, int32_t sampleBits);

// Clears `composite` and adds every listed and enabled channel in vector order; then,
// unless the scene asks for the global fit, applies the global tone values. The
// resolution of the first channel rendered, none when no channel was.
std::optional<double> RenderComposite(const CompositeScene& scene, Dib& composite);

// Adds one channel into `composite` with its tint and offsets (plus the global ones),
// saturating. `livePass` starts true for a render: the first channel awaiting capture
// shows the live picture and clears it; later awaiting channels add nothing.
void AddChannel(const CompositeScene& scene, const CompositeChannel& channel, bool& livePass, Dib& composite);

// The brightness, contrast and gamma curve, in place: 8-bit grey (the index bytes) and
// 24-bit pictures through one 256-entry table, the 48-bit forms through one of
// 2^(bit count / 3) entries, samples above that range taken as its maximum. False
// (unchanged) for other forms.
bool ApplyToneAdjust(Dib& picture, int32_t brightness, int32_t contrast, int32_t gamma);
inline bool ApplyToneAdjust(Dib& picture, const ToneValues& tone) {
  return ApplyToneAdjust(picture, tone.brightness, tone.contrast, tone.gamma);
}

// Brightness and contrast whose curve maps the picture's 1 % and 99 % luminance points
// to black and white (gamma 50); 50, 50 when those are fewer than 10 levels apart.
ToneValues ComputeBestFit(const Dib& picture);

}  // namespace kestrix::composite
