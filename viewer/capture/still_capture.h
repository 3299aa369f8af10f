#pragma once
// Taking one picture from the live source: the grab of the preview frame or of the
// still the engine holds (size, crop, buffer, the engine call, the crop copy) and the
// update rule of the capture command. Plain functions of what the live frame passes
// in, so the rules are tested without a window.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "imaging/dib.h"
#include "imaging/memory_budget.h"
#include "ostrel.h"
#include "view/view_geometry.h"

namespace kestrix {

// Capture formats of the camera pane.
inline constexpr int kCaptureRgb24 = 0;
inline constexpr int kCaptureRaw = 1;
inline constexpr int kCaptureRgb48 = 2;

// A raw frame record as the engine wrote it (header with the format code, then the
// samples), in one malloc block.
class RawFrameBlock {
 public:
  RawFrameBlock() = default;
  RawFrameBlock(uint8_t* block, size_t size) : block_(block), size_(size) {}
  explicit operator bool() const { return block_ != nullptr; }
  // Gives the block to the caller, who frees it with `free`.
  uint8_t* release() { return block_.release(); }
  std::span<const uint8_t> bytes() const { return {block_.get(), size_}; }
  const BITMAPINFOHEADER& header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(block_.get()); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> block_;
  size_t size_ = 0;
};

struct GrabRequest {
  bool still = false;
  int format = kCaptureRgb24;
  bool crop = false;
  int32_t liveWidth = 0, liveHeight = 0;    // GetLiveWidth, GetLiveHeight
  int32_t stillWidth = 0, stillHeight = 0;  // of the live geometry
  int32_t rotation = 0;
  std::optional<PictureRectF> selection;  // the view's active selection, in picture coordinates
  // Stills of an Ostrel camera at another resolution than the live one: the first
  // active region entry stored for the still resolution (right and bottom exclusive).
  std::optional<RECT> stillRegion;
  int32_t captureDpi = 0;  // "Settings" "CaptureDPI", written to both resolution fields
  uint64_t memoryBudget = 0;  // 0: ImageMemoryBudget()
};

// The engine's grab: fills `buffer` (`length` bytes) and the frame information;
// answers the bytes written, 0 for none. The crop is the rectangle (left, top, right,
// bottom), all zero for the whole picture.
using EngineGrab = std::function<uint64_t(void* buffer, FrameInfo* info, uint64_t length, int32_t format,
                                          int32_t still, const RECT& crop)>;

struct GrabResult {
  Dib picture;        // RGB24 and RGB48
  RawFrameBlock raw;  // RAW
  FrameInfo frameInfo{};
  explicit operator bool() const { return bool(picture) || bool(raw); }
};

// The crop rectangle of a grab (right and bottom exclusive) in the grabbed picture's
// coordinates; empty when nothing can be grabbed.
std::optional<RECT> GrabRectangle(const GrabRequest& request);
// The buffer a grab needs, in 64 bits: 40 bytes of header and the rows (turned for a
// still at 90 or 270 degrees).
uint64_t GrabBufferBytes(const GrabRequest& request);

// Grabs, answering an empty result when the size is not positive, the rectangle is
// empty, the buffer would pass the memory budget or cannot be had, or the engine
// answers nothing.
GrabResult GrabImage(const GrabRequest& request, const EngineGrab& grab);

// The update rule of the capture command.
struct CaptureConditions {
  int kind = 0;  // source kind
  bool stillPending = false;
  bool timeLapse = false;
  bool batchRecord = false;
  bool stillSnapNeeded = false;
  bool recording = false;             // the engine records
  std::function<bool()> engineCanGrab;  // in the capture format
};
bool CanCapture(const CaptureConditions& c);

}  // namespace kestrix
