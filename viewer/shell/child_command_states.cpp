#include "child_command_states.h"

#include <QWidget>

#include "command_routing.h"
#include "main_frame.h"

namespace kestrix {
namespace {

constexpr int kCommands[] = {1261,  30849, 30854, 30856, 30857, 30927, 30933,
                             30944, 30947, 31620, 31661, 30985, 31246};

ChildCommandHandler* Answering(QWidget* widget, int command) {
  auto* handler = dynamic_cast<ChildCommandHandler*>(widget);
  return handler && handler->CommandEnabled(command) ? handler : nullptr;
}

}  // namespace

std::span<const int> ChildHandledCommands() { return kCommands; }

ChildCommandHandler* ChildHandlerOf(const QWidget* child, int command) {
  if (!child) return nullptr;
  // The routing hands the handler the command to run: it is not changed by asking.
  if (ChildCommandHandler* handler = Answering(const_cast<QWidget*>(child), command)) return handler;
  for (QWidget* w : child->findChildren<QWidget*>())
    if (ChildCommandHandler* handler = Answering(w, command)) return handler;
  return nullptr;
}

std::optional<bool> ChildCommandState(const QWidget* child, int command) {
  const ChildCommandHandler* handler = ChildHandlerOf(child, command);
  return handler ? handler->CommandEnabled(command) : std::nullopt;
}

ChildCommandStates::ChildCommandStates(CMainFrame* frame) : QObject(frame), frame_(frame) { Update(); }

void ChildCommandStates::Update() { frame_->Routing().Update(); }

}  // namespace kestrix
