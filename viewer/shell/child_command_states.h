// Child frames and their views take part in the main frame's command routing: the
// active child says which commands it handles and how (its answer comes before the
// frame's own update rules), and runs those that no handler of the frame takes. Some
// commands (the measurement tools, the watermark, ...) the frame offers only where the
// active child handles them.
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
  // Runs a command this handles (called only for commands it answered for).
  virtual void RunCommand(int command) = 0;
  // Whether `command` shows checked here; nullopt: its check mark is not kept here.
  virtual std::optional<bool> CommandChecked(int) const { return std::nullopt; }
};

// The commands offered only where the active child handles them.
std::span<const int> ChildHandledCommands();

// The handler of `command` in `child`: the child itself, else the first of its widgets
// that answers for it; null when none does.
ChildCommandHandler* ChildHandlerOf(const QWidget* child, int command);
// The state of `command` in `child` (its handler's answer); nullopt when none handles it.
std::optional<bool> ChildCommandState(const QWidget* child, int command);
// The check mark of `command` in `child`; nullopt when no handler keeps one.
std::optional<bool> ChildCommandChecked(const QWidget* child, int command);

// Brings the command states up to date now; the frame's routing keeps them so on each
// update pass (1145), when the focus moves (a child frame was activated) and when a
// child frame closes.
class ChildCommandStates : public QObject {
  Q_OBJECT
 public:
  explicit ChildCommandStates(CMainFrame* frame);
  void Update();

 private:
  CMainFrame* frame_;
};

}  // namespace kestrix
