#include "child_command_states.h"

#include <QAction>
#include <QApplication>

#include "main_frame.h"

namespace kestrix {
namespace {

constexpr int kCommands[] = {1261,  30849, 30854, 30856, 30857, 30927, 30933,
                             30944, 30947, 31620, 31661, 30985, 31246};

}  // namespace

std::span<const int> ChildHandledCommands() { return kCommands; }

std::optional<bool> ChildCommandState(const QWidget* child, int command) {
  if (!child) return std::nullopt;
  if (const auto* handler = dynamic_cast<const ChildCommandHandler*>(child))
    if (const std::optional<bool> state = handler->CommandEnabled(command)) return state;
  for (const QWidget* w : child->findChildren<QWidget*>())
    if (const auto* handler = dynamic_cast<const ChildCommandHandler*>(w))
      if (const std::optional<bool> state = handler->CommandEnabled(command)) return state;
  return std::nullopt;
}

ChildCommandStates::ChildCommandStates(CMainFrame* frame) : QObject(frame), frame_(frame) {
  connect(frame, &CMainFrame::CommandStatesDue, this, &ChildCommandStates::Update);
  connect(frame->TabGroups(), &TabGroupArea::ChildClosed, this, &ChildCommandStates::Update, Qt::QueuedConnection);
  // Queued: the focus also moves while the frame is being destroyed, when it must not
  // be asked; the pending call goes with this object.
  connect(qApp, &QApplication::focusChanged, this, &ChildCommandStates::Update, Qt::QueuedConnection);
  Update();
}

void ChildCommandStates::Update() {
  const QWidget* child = frame_->TabGroups()->ActiveChild();
  for (const int command : kCommands)
    frame_->Action(command)->setEnabled(ChildCommandState(child, command).value_or(false));
}

}  // namespace kestrix
