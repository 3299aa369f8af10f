// The application's look at every input event before it is delivered, in this order:
// a left double click on the tab bar of the group showing the active child frame
// closes that frame (the click still goes on); while a measurement tool has locked
// input to one view window, input addressed elsewhere is swallowed (a press beeps),
// except for the toolbar's zoom box and its list; a key or mouse press closes the
// splash (and still reaches its window, unless it was the splash's own); while the
// colour-composite dialog is open, F8 runs its command and goes no further. The
// space bar's state is kept for the maintenance commands that act only while it is
// held. Paint and other non-input events always pass.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "tab_group_area.h"

namespace kestrix {

class AppInputFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool SpaceBarHeld() const { return space_held_; }

  // The main frame's child-frame tabs (double click closes the active child).
  void SetDocumentTabs(TabGroupArea* tabs) { tabs_ = tabs; }

  // Input lock, set and cleared by the measurement tools (standard edition): while
  // `window` is set, input for other windows than it and its children is swallowed.
  void SetInputLock(QWidget* window) { locked_ = window; }
  QWidget* InputLock() const { return locked_; }
  // The widget that still takes input under the lock (the zoom box), asked each time.
  void SetLockExemption(std::function<QWidget*()> exempt) { exempt_ = std::move(exempt); }
  // The beep of a swallowed press (tests record it).
  void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

  // Set by the colour-composite dialog while it is open: F8 runs this instead.
  void SetF8Command(std::function<void()> command) { f8_command_ = std::move(command); }

  // True for an event that goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CloseActiveChildOnDoubleClick(QObject* watched, QEvent* event);
  bool SwallowedByLock(QObject* watched, QEvent* event);

  bool space_held_ = false;
  QPointer<TabGroupArea> tabs_;
  QPointer<QWidget> locked_;
  std::function<QWidget*()> exempt_;
  std::function<void()> beep_;
  std::function<void()> f8_command_;
};

}  // namespace kestrix
