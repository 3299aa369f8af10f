// The live stacking group: while the preview runs, every frame the capture engine
// delivers goes to pixwork's live stacker, and every stacked result goes back to the
// engine, which shows it in place of the live picture. The group chooses how frames
// are combined and what is stacked, whether they are aligned and how many make one
// result, and shows the frames in, the results out and the stacker's last status.
//
// Threads: the frame callback runs on the engine's delivery thread and the result
// callback on the stacker's thread; both only count (atomics), pass frames on, store
// the status key (atomic) and post 1175. Everything else, the texts included, is the
// user-interface thread's. The stacker handle is written only by the user-interface
// thread, under `feedMutex_`, which the frame callback holds while it hands a frame
// over: so a frame never reaches a stacker that is being deleted, also when the
// camera went away and its engine could not be told to unhook. The frame-out pair is
// written by the engine's hooking call and cleared only once the stacker's thread has
// ended, so the result callback never reads it while it changes.
#pragma once

#include <QEvent>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "camera_base_dialog.h"
#include "vgrab/vgrab.h"

class QTimer;

namespace kestrix::camera {

class DialogRegistry;

namespace livestack_group {
inline constexpr int kTemplate = 1550;
inline constexpr int kEnable = 1059, kAlign = 1066, kNumberLabel = 1177, kNumber = 1039, kSpin = 1149;
inline constexpr int kModeBox = 1182, kAdditive = 1197, kAverage = 1207;
inline constexpr int kTypeBox = 1145, kPlanet = 1206, kDeepSky = 1029;
inline constexpr int kInput = 1138, kOutput = 1336, kStatus = 1141;
inline constexpr int kMinNumber = 1, kMaxNumber = 99, kDefaultNumber = 10;
inline constexpr int kCounterTimerMs = 1000;
// Posted by the callbacks when the status key changed.
inline constexpr QEvent::Type kStatusEvent = QEvent::Type(1175);
}  // namespace livestack_group

// "Number" as the group shows it: 0 or less as 1, 100 or more as 99.
int LiveStackShownNumber(int stored);
// The status key of a stacker event (kind, whether a stacked frame came), or null
// for an event that changes nothing.
const char* LiveStackStatusKey(int32_t kind, bool stacked);

class CCameraLiveStackDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraLiveStackDlg(const CameraPaneState* state);
  ~CCameraLiveStackDlg() override;
  const char* GetTemplateName() const override { return "IDD_CAMERALIVESTACK"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  // Refresh: without a camera object a running stacker is stopped and deleted and
  // "Enable" unchecked; "Enable" is usable exactly with one.
  void UpdateFromCamera() override;

  // "Enable": stacking starts when idle and stops when stacking.
  void OnEnable();
  void OnAlign();
  // The radios write the profile at once; they take effect at the next start.
  void OnModeOrType(int id);
  // Message 1174, the up-down's scroll and the start: the typed number goes to the
  // stacker (and the profile) when it is 1..99, else the warning; nothing while idle.
  void ApplyNumber();
  // Timer 1: the counters, while stacking.
  void OnCounterTimer();
  // Message 1175: the stored status key's text.
  void ShowStatus();

  bool Stacking() const { return stacker_ != nullptr; }
  void* Stacker() const { return stacker_; }
  uint32_t InputCount() const { return input_.load(std::memory_order_relaxed); }
  uint32_t OutputCount() const { return output_.load(std::memory_order_relaxed); }
  const char* StatusKey() const { return statusKey_.load(std::memory_order_acquire); }
  QTimer* CounterTimer() const { return counterTimer_; }

  // The callbacks as the engine and the stacker call them (context: the dialog).
  static void OnFrame(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value);
  static void OnResult(void* context, const pixwork_frame* frame, int64_t timestamp, intptr_t value, int32_t kind,
                       const pixwork_frame* stacked);

 protected:
  bool event(QEvent* event) override;

 private:
  void StartStacking();
  // Ends the stacker: unhooks the engine first when `unhook` (the camera is still
  // there), then stops and deletes the stacker and clears the frame-out pair.
  void EndStacking(bool unhook);
  void UpdateControls();
  bool Checked(int id) const;
  void WriteProfile(const char* value, int number) const;
  void StoreStatus(const char* key);

  void* stacker_ = nullptr;            // written by the user-interface thread under feedMutex_
  std::mutex feedMutex_;               // held by the frame callback while it hands a frame over
  VgrabFrameOutPair out_;              // filled by vgrab_frame_inout, read by the result callback
  uint64_t hookedEngine_ = 0;          // the engine whose frame path the group hooked, or 0
  std::atomic<const char*> statusKey_{nullptr};
  std::atomic<uint32_t> input_{0};
  std::atomic<uint32_t> output_{0};
  QTimer* counterTimer_ = nullptr;
};

void RegisterLiveStackDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
