// Commands the main frame offers only where the active child frame or its view
// handles them (the measurement tools, the watermark, ...): every update pass disables
// them at frame level, then the active child says which it handles and how.
#pragma once

#include <QObject>

#include <optional>
#include <span>

class QWidget;

namespace kestrix {

class CMainFrame;

// Implemented by a child frame or its view.
class ChildCommandHandler {
 public:
  virtual ~ChildCommandHandler() = default;
  // Whether `command` is enabled here; nullopt: not handled here.
  virtual std::optional<bool> CommandEnabled(int command) const = 0;
};

std::span<const int> ChildHandledCommands();

// The state of `command` in `child`: its own answer, else the first of its widgets
// that handles it; nullopt when none does.
std::optional<bool> ChildCommandState(const QWidget* child, int command);

// Keeps the commands' enabled states: on each update pass (1145), when the focus moves
// (a child frame was activated) and when a child frame closes.
class ChildCommandStates : public QObject {
  Q_OBJECT
 public:
  explicit ChildCommandStates(CMainFrame* frame);
  void Update();

 private:
  CMainFrame* frame_;
};

}  // namespace kestrix
