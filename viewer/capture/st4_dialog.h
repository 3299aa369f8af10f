// The live view's guide-pulse tool window for cameras with an ST4 autoguider port:
// four direction buttons, a stop button and the pulse length in milliseconds. The
// port is asked of the camera each time it is used; the buttons come back when the
// 100 ms timer (on the program's clock) sees the port idle.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "vgrab.h"

class ProfileStore;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace kestrix {

// The camera's guide port.
class St4Port {
 public:
  virtual ~St4Port() = default;
  // 0 while a pulse runs, non-zero when idle; nothing without a guide port.
  virtual std::optional<int32_t> State() = 0;
  // Starts a pulse (direction 4 stops); false without a guide port.
  virtual bool Guide(uint32_t direction, uint32_t milliseconds) = 0;
};
// The port of the live source's camera object (vgrab_get_interface, released after
// each call).
std::unique_ptr<St4Port> EngineSt4Port(HVgrab engine);

inline constexpr uint32_t kSt4MinDuration = 100;
inline constexpr uint32_t kSt4MaxDuration = 60000;
// "Settings" "St4DlgDuration" (default 2000) within the dialog's range.
uint32_t StoredSt4Duration(const ProfileStore& profile);

class CSt4Dlg : public QDialog {
  Q_OBJECT
 public:
  enum Direction : uint32_t { kNorth = 0, kSouth = 1, kEast = 2, kWest = 3, kStop = 4 };

  // `port` and `profile` (which may be null) outlive the dialog.
  CSt4Dlg(St4Port& port, ProfileStore* profile, QWidget* parent = nullptr);
  ~CSt4Dlg() override;

  // Esc or the close box: the window goes (its destruction stops the pulse).
  void reject() override;
  void OnDirection(Direction direction);
  void OnStop();
  // The 100 ms check when it is due on the clock (the real timer only calls this).
  void RunDueTimer();
  // True while the duration warning is shown (the view's command waits for it).
  bool ShowingMessage() const { return showing_message_; }
  uint32_t Duration() const { return duration_; }

  QPushButton* Button(Direction direction) const { return buttons_[direction]; }
  QLineEdit* DurationEdit() const { return edit_; }
  QSpinBox* DurationSpin() const { return spin_; }

 private:
  void EnableDirections(bool on);
  void ScheduleCheck();

  St4Port& port_;
  ProfileStore* profile_;
  uint32_t duration_;
  bool showing_message_ = false;
  uint64_t next_check_ns_ = 0;
  QPushButton* buttons_[5]{};
  QLineEdit* edit_;
  QSpinBox* spin_;
  QTimer* timer_;
};

}  // namespace kestrix
