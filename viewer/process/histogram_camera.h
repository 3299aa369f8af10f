#pragma once
// What the histogram pane asks of a live camera: four operations of the camera
// object, and a registration of its per-frame histogram callback that can be
// withdrawn for certain. Qt-free: the gate below is checked under ThreadSanitizer.
#include <cstdint>
#include <functional>

// The camera's four operations, with the camera object's codes (HRESULTs).
class HistogramCamera {
 public:
  // The camera's pipeline thread calls it once per processed frame: `length` counts
  // of the format word (bits in the low byte, 0x8000 for one grey channel). The
  // counts are valid only during the call.
  using Callback = void (*)(const void* counts, uint32_t format, uint32_t length, void* context);

  virtual ~HistogramCamera() = default;
  // Option 6 answers 1 when the camera's samples are deeper than 8 bits.
  virtual int32_t get_Option(uint32_t option, int32_t* value) = 0;
  // 0 (S_OK) for a monochrome camera, 1 (S_FALSE) for a colour one.
  virtual int32_t get_MonoMode() = 0;
  // A colour camera's grey mode (0 or 1).
  virtual int32_t get_Chrome(int32_t* value) = 0;
  // Stores the callback and context; null and null remove them.
  virtual int32_t GetHistogramV2(Callback callback, void* context) = 0;
};

inline constexpr uint32_t kHistogramDeepOption = 6;

// One listener's registration with a camera. The camera is given a fresh token as
// context for each registration, never an address, and every call goes through one
// program-wide gate: once Close returns, no call of that registration runs or will
// run, even when the camera (whose own hook may hand out a callback it fetched just
// before the removal) calls late, or after this object is gone.
//
// Threads: Open and Close on the user-interface thread; the receiver runs on the
// camera's thread and must not wait for the user-interface thread.
class HistogramSubscription {
 public:
  using Receiver = std::function<void(const uint32_t* counts, uint32_t format, uint32_t length)>;

  explicit HistogramSubscription(Receiver receiver) : receiver_(std::move(receiver)) {}
  ~HistogramSubscription() { Close(); }
  HistogramSubscription(const HistogramSubscription&) = delete;
  HistogramSubscription& operator=(const HistogramSubscription&) = delete;

  // Closes any earlier registration, then registers with `camera`; the camera's code.
  int32_t Open(HistogramCamera& camera);
  // Stops delivering: waits for a call in progress to end. Does not call the camera.
  void Close();
  bool IsOpen() const { return token_ != 0; }

  // The function the camera is given.
  static void Deliver(const void* counts, uint32_t format, uint32_t length, void* context);

 private:
  Receiver receiver_;
  uintptr_t token_ = 0;  // 0: closed
};
