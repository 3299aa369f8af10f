// The histogram group of Ostrel cameras and SAM devices: the live histogram the
// camera computes, and the output levels (a low and a high input level per channel)
// typed, stepped, dragged in the graph, or set by the camera once or all the time.
#pragma once

#include <QEvent>

#include <array>
#include <cstdint>
#include <optional>

#include "camera_base_dialog.h"
#include "camera_calls.h"
#include "camera_dialog_links.h"
#include "completion_post.h"
#include "histogram_graph.h"

class QString;

namespace kestrix::camera {

class DialogRegistry;
class HistogramSink;

namespace histogram_group {
inline constexpr int kGraph = 1060, kMode = 1053, kChannel = 1106, kScale = 1072;
inline constexpr int kLow = 1039, kLowSpin = 1149, kHigh = 1041, kHighSpin = 1167;
inline constexpr int kLowLabel = 1141, kHighLabel = 1177;
// Models whose camera has the second level-range interface (modes and area).
inline constexpr uint64_t kFlagLevelRangeV2 = 0x20000000000ull;
inline constexpr uint16_t kModeManual = 0, kModeOnce = 1, kModeContinuous = 2, kModeDisabled = 0xFFFE;
// SAM properties: once, and the packed low and high levels.
inline constexpr int32_t kSamOnce = 25, kSamLow = 26, kSamHigh = 27;
// A histogram buffer filled (the buffer's index in the event), and Enter in an edit.
inline constexpr QEvent::Type kHistogramReadyEvent = QEvent::Type(1127);
inline constexpr QEvent::Type kLowEnterEvent = QEvent::Type(1139), kHighEnterEvent = QEvent::Type(1140);
// The graph's channels: 0 blue, 1 green, 2 red, 3 grey, 4 the three colours.
inline constexpr uint8_t kChannelGrey = 3, kChannelAll = 4;
// Entries of the mode list, in order.
enum ModeEntry : int { kEntryDisabled, kEntryManual, kEntryOnce, kEntryContinuous };

// A typed level: an unsigned number (leading digits; anything else is no number)
// clamped to 0..255.
std::optional<uint16_t> ParseLevel(const QString& text);
// Stores a typed low (or high) level for a channel, keeping each pair ordered; for
// the three colours the pair is the value and the largest high (smallest low) of
// the three, written into all three.
void ApplyTypedLevel(bool lowEdit, uint8_t channel, uint16_t value, uint16_t low[4], uint16_t high[4]);
// SAM levels: channel i in byte i.
uint32_t PackLevels(const uint16_t levels[4]);
void UnpackLevels(uint32_t packed, uint16_t levels[4]);
}  // namespace histogram_group

class CCameraHistogramDlg : public CCameraBaseDlg,
                            public IHistogramGraph,
                            public PaneEventDialog,
                            public DeviceRefreshDialog {
  Q_OBJECT
 public:
  explicit CCameraHistogramDlg(const CameraPaneState* state);
  ~CCameraHistogramDlg() override;
  const char* GetTemplateName() const override { return "IDD_CAMERAHISTOGRAM"; }
  void PrepareControls() override;
  void OnCameraAttached() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  void OnSettingsLoaded(bool) override { ReloadValues(); }
  // Registers the histogram callback while the group is expanded, removes it else.
  void OnPaneLayoutChanged() override;

  void GetLevelRange(uint16_t low[4], uint16_t high[4]) override;
  void SetLevelRange(const uint16_t low[4], const uint16_t high[4]) override;

  // Camera event 12: the levels the camera computed (second interface only).
  void RefreshLevelRange() override;
  // A SAM device's notification that its levels changed.
  void RefreshFromDevice() override;

  void ReloadValues();
  // True when the camera answered.
  bool ReadLevelRange(uint16_t low[4], uint16_t high[4]);
  void ShowLevelRange(const uint16_t low[4], const uint16_t high[4]);
  void EnableLevelEdits(bool on);

  CHistogramGraph* Graph() const { return graph_; }
  bool OncePending() const { return oncePending_; }
  const std::array<uint16_t, 4>& Low() const { return low_; }
  const std::array<uint16_t, 4>& High() const { return high_; }
  bool HistogramRegistered() const { return registered_ != Source::kNone; }

  // What the libraries call on their threads, with the context the dialog gave them.
  static void OnLibraryHistogram(const void* counts, uint32_t format, uint32_t length, void* context);
  static void OnSamHistogram(const uint32_t* bins, void* context);
  static void OnChromeChanged(void* context);
  // The context the histogram functions are registered with.
  void* HistogramContext() const;

 protected:
  bool event(QEvent* event) override;

 private:
  enum class Source { kNone, kOstrel, kSam };
  CameraCalls* Ostrel() const;
  bool Sam() const;
  bool HasLevelRangeV2() const;
  void WriteLevelRange(const uint16_t low[4], const uint16_t high[4], bool disabled);
  void OnModeSelected(int entry, bool closed);
  void OnTypedLevel(bool lowEdit);
  void OnChannel(int entry);
  void OnScale(int entry);
  void OnChromeEvent();
  // Monochrome read again, channel reset, bins cleared, channel list refilled.
  void ResetChannels(bool monochrome);
  void UnregisterHistogram();
  void ReadBackAfterOnce();
  void Repaint();

  CHistogramGraph* graph_ = nullptr;
  std::array<uint16_t, 4> low_{0, 0, 0, 0};
  std::array<uint16_t, 4> high_{255, 255, 255, 255};
  bool oncePending_ = false;
  bool monochrome_ = false;
  bool filling_ = false;  // lists refilled by the dialog, not chosen by the user
  Source registered_ = Source::kNone;
  uint64_t registeredEngine_ = 0;
  HistogramSink* sink_;  // from a pool that outlives every dialog
  CompletionPost chrome_;
};

void RegisterHistogramDialog(DialogRegistry& registry);

}  // namespace kestrix::camera
