// The capture page of the preferences sheet (standard edition): how still captures
// treat measurements, grid and resolution, and the capture engine's marker switch.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>

class ProfileStore;
class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kestrix {

// Message 1926 to a video frame to redraw its markers, a FrameMessage like every
// message the live frame reads; wparam 3 after the capture options changed.
inline constexpr QEvent::Type EventMarkerUpdate = QEvent::Type(1926);

// The capture engine's capture-with-marker switch.
struct MarkerSwitch {
  std::function<int()> get;
  std::function<void(int)> set;
};
MarkerSwitch EngineMarkerSwitch();

class CCapturePage : public QWidget {
  Q_OBJECT
 public:
  // `currentVideoFrame` answers the active video frame or null.
  CCapturePage(ProfileStore& profile, MarkerSwitch marker, std::function<QObject*()> currentVideoFrame,
               QWidget* parent = nullptr);

  // Answers false (nothing written, focus on the resolution field) when the
  // resolution is not a whole number from 0 to 2147483647.
  bool OnApply();

 signals:
  void Modified();

 private:
  void Load();

  ProfileStore& profile_;
  MarkerSwitch marker_;
  std::function<QObject*()> currentVideoFrame_;
  QComboBox* measurement_;
  QSpinBox* dpi_;
  QCheckBox* withMarker_;
  QCheckBox* withGrid_;
  QCheckBox* focusNew_;
  QCheckBox* mono_;
  QCheckBox* rgb48_;
};

}  // namespace kestrix
