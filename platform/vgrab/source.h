// A live source behind an engine handle: an Ostrel camera, a Varnix camera, a V4L2
// device (real or simulated) or a media file or stream. The engine owns its source;
// the source owns its own thread (or the camera library's callback thread) and hands
// received frames to the engine's `SourceSink`.
//
// Threads: Start, Stop and every query or setting run on the caller's thread (the
// program's user-interface thread, through the engine). The sink's functions run on
// the source's thread. After Stop returns no sink function is called; Stop is never
// called from the source's own thread and may be called more than once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame.h"
#include "vgrab.h"
#include "win/guid.h"

namespace vgrab {

class ControlAccess;

inline constexpr int32_t kENotImpl = int32_t(0x80004001u);
inline constexpr int32_t kEFail = int32_t(0x80004005u);
inline constexpr int32_t kEUnexpected = int32_t(0x8000FFFFu);
inline constexpr int32_t kEInvalidArg = int32_t(0x80070057u);
// Start failures the program maps to its messages.
inline constexpr int32_t kFileNotFound = int32_t(0x80040216u);
inline constexpr int32_t kFileNotUsable = int32_t(0x80040265u);
inline constexpr int32_t kNoVideoStream = int32_t(0x8004022Fu);
inline constexpr int32_t kUnsupportedCodec = int32_t(0x80040240u);
inline constexpr int32_t kDeviceBusy = int32_t(0x800700AAu);
inline constexpr int32_t kDeviceGone = int32_t(0x80070002u);
inline constexpr int32_t kDataError = int32_t(0x80070017u);

// Where a source's frames and happenings go (implemented by the engine).
class SourceSink {
 public:
  // A received frame. Answers false when the engine is stopping (the source may end
  // its loop). While the engine controls the frame rate the call waits for room in
  // the front queue instead of dropping the oldest frame.
  virtual bool Deliver(SourceFrame&& frame) = 0;
  // A camera event passed on to the program as (code, value).
  virtual void CameraEvent(int32_t code, int64_t value) = 0;
  // The source stopped by itself: `lost` for a device that went away or failed
  // (event -1), else the end of a file. The engine's state becomes "ended".
  virtual void Ended(bool lost) = 0;
  // A still the source snapped on request (SnapStill), with the caller's type.
  virtual void StillTaken(SourceFrame&& still, int32_t type) = 0;
  // The video or still size changed (a format switch the source made).
  virtual void SizeChanged() = 0;
  // A buffer of `bytes` for a frame the source is about to fill completely (its
  // contents are undefined): the engine hands out its pooled ones (frame_pool.h).
  virtual std::vector<uint8_t> Buffer(size_t bytes) { return std::vector<uint8_t>(bytes); }

 protected:
  ~SourceSink() = default;
};

// Values of the start-up record a source needs, copied when the handle is made.
struct SourceContext {
  std::string camera_library;   // Ostrel's file, as the program loaded it
  std::string sibling_library;  // Varnix's file
  bool rgb_gain = false;        // Ostrel cameras open with ";wb=rgb"
  int (*demosaic_callback)(uint32_t, int32_t, int32_t, const void*, void*, uint8_t) = nullptr;
};

struct StartOptions {
  int32_t trigger_mode = 0;  // 0 continuous, 1 software, 2 external
};

struct VideoSize {
  int32_t width = 0;
  int32_t height = 0;
};

// One format a source can deliver (the engine packs it into the 80-byte record).
struct Capability {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t fourcc = 0;
  int32_t min_interval_100ns = 0;  // shortest frame interval; 0 unknown
  int32_t max_interval_100ns = 0;
};

// The device families whose properties the engine serves by number.
enum class Family : uint8_t { kFbs = 1, kHis = 2, kSam = 3 };

// Playback of files and streams (kinds 4, 5, 6).
class Playback {
 public:
  virtual ~Playback() = default;
  virtual int32_t Speed() const = 0;          // -4..4
  virtual int32_t PutSpeed(int32_t speed) = 0; // out of range: E_INVALIDARG
  virtual void Pause(bool paused) = 0;
  virtual int32_t Step() = 0;                  // one frame while paused
  virtual int64_t Duration100ns() const = 0;   // 0 when the source cannot seek
  virtual int64_t Position100ns() const = 0;
  virtual int32_t PutPosition100ns(int64_t position) = 0;  // clamped to 0..duration
};

class Source {
 public:
  virtual ~Source() = default;

  // Opens and starts the device; the HRESULT the program reports on failure.
  virtual int32_t Start(SourceSink& sink, const StartOptions& options) = 0;
  virtual void Stop() = 0;

  virtual VideoSize Video() const = 0;
  virtual VideoSize Still() const { return Video(); }
  virtual std::vector<Capability> Capabilities(bool still) const {
    (void)still;
    return {};
  }
  virtual int32_t PutEsize(int32_t index, bool still) {
    (void)index, (void)still;
    return kENotImpl;
  }
  virtual int32_t PutRoi(int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x, (void)y, (void)width, (void)height;
    return kENotImpl;
  }
  virtual int32_t GetRoi(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    (void)x, (void)y, (void)width, (void)height;
    return kENotImpl;
  }
  virtual int32_t PutBin(int32_t bin) {
    (void)bin;
    return kENotImpl;
  }
  virtual int32_t Flip() const { return 0; }  // bit 0 horizontal, bit 1 vertical
  // Changes only the flips that `mask` names (same bits).
  virtual int32_t PutFlip(int32_t value, int32_t mask) {
    (void)value, (void)mask;
    return kENotImpl;
  }
  // The FourCC of the format the source delivers or will deliver; 0 when it has none.
  virtual uint32_t Fourcc() const { return 0; }
  // The frame rate the device is programmed for, where it tells one (a capture
  // device's frame interval); 0 when it does not, and the rate is measured instead.
  virtual double ProgrammedRate() const { return 0; }
  // The engine's capture format (kVgrabRgb24, kVgrabRaw, kVgrabRgb48) was chosen: a
  // source whose raw samples come only on request streams them for kVgrabRaw.
  virtual int32_t PutCaptureFormat(int32_t format) {
    (void)format;
    return 0;
  }
  // The raw samples' code while the source is set to stream raw (its next frames carry
  // them even when the queue still holds pictures); 0 otherwise.
  virtual uint32_t RawStreamFourcc() const { return 0; }

  // Stills that the source takes itself (a camera snap); the result comes through
  // SourceSink::StillTaken. Sources without one answer false and E_NOTIMPL, and the
  // engine takes the next frame instead.
  virtual bool CanSnapStill() const { return false; }
  virtual int32_t SnapStill(int32_t raw, int32_t type) {
    (void)raw, (void)type;
    return kENotImpl;
  }

  // The device's own controls, every one it describes (V4L2 devices); null when the
  // source has none.
  virtual std::shared_ptr<ControlAccess> Controls() { return nullptr; }

  // The camera object (null iid) or one of the control interfaces, with one
  // reference for the caller; null when there is none.
  virtual void* Interface(const win::GUID* iid) {
    (void)iid;
    return nullptr;
  }
  virtual int32_t GetProperty(Family family, int32_t id, int32_t* value) {
    (void)family, (void)id, (void)value;
    return kENotImpl;
  }
  virtual int32_t PutProperty(Family family, int32_t id, int32_t value) {
    (void)family, (void)id, (void)value;
    return kENotImpl;
  }
  virtual int32_t PropertyRange(Family family, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def) {
    (void)family, (void)id, (void)minimum, (void)maximum, (void)def;
    return kENotImpl;
  }
  virtual int32_t PutCodec(uint32_t fourcc) {
    (void)fourcc;
    return kENotImpl;
  }
  // Still sizes of the source's own, apart from its video sizes.
  virtual bool HasOwnStills() const { return false; }
  // The source hands raw samples that the engine converts (its image processing).
  virtual bool EngineProcesses() const { return false; }
  virtual bool HasDialog() const { return false; }  // engine devices have property sheets
  virtual Playback* GetPlayback() { return nullptr; }
};

// One factory per kind; each answers null only when the record cannot name a source
// of its kind (the open itself happens in Start, so its failure reaches the user).
std::unique_ptr<Source> MakeOstrelSource(const CaptureSource& record, const SourceContext& context);
std::unique_ptr<Source> MakeVarnixSource(const CaptureSource& record, const SourceContext& context);
std::unique_ptr<Source> MakeDeviceSource(const CaptureSource& record, const SourceContext& context);
std::unique_ptr<Source> MakeMediaSource(const std::string& path_or_url, int32_t kind);

// The factory by kind; null for a record without identifier or of an unknown kind.
std::unique_ptr<Source> MakeSource(const CaptureSource& record, const SourceContext& context);

}  // namespace vgrab
