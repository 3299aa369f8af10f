#include "command_routing.h"

#include <QAction>
#include <QApplication>

#include <algorithm>

#include "child_command_states.h"
#include "main_frame.h"

namespace kestrix {
namespace {

CommandSink* g_sink = nullptr;

bool ChildOnly(int command) {
  const std::span<const int> only = ChildHandledCommands();
  return std::find(only.begin(), only.end(), command) != only.end();
}

}  // namespace

// A handler counts while its owner lives and its receiver is built.
bool CommandRouting::Ready(const Handler& h) { return h.context && (!h.ready || h.ready()); }

void SetCommandSink(CommandSink* sink) { g_sink = sink; }

CommandRouting::CommandRouting(CMainFrame* frame) : QObject(frame), frame_(frame) {
  setObjectName(QStringLiteral("CommandRouting"));
  connect(frame, &CMainFrame::CommandStatesDue, this, &CommandRouting::Update);
  connect(frame->TabGroups(), &TabGroupArea::ChildClosed, this, &CommandRouting::Update, Qt::QueuedConnection);
  // The focus need not move when a frame opens or its tab is chosen.
  connect(frame->TabGroups(), &TabGroupArea::ActiveChildChanged, this, &CommandRouting::Update,
          Qt::QueuedConnection);
  // Queued: the focus also moves while the frame is being destroyed, when it must not
  // be asked; the pending call goes with this object.
  connect(qApp, &QApplication::focusChanged, this, &CommandRouting::Update, Qt::QueuedConnection);
}

void CommandRouting::Handle(int command, QObject* context, std::function<void()> run, ReceiverReady ready) {
  handlers_[command].push_back({context, std::move(run), std::move(ready)});
  frame_->Action(command);  // routed from now on
  if (gated_.count(command) && Handled(command)) {
    gated_.erase(command);
    actions_[command]->setEnabled(true);
  }
}

void CommandRouting::Route(int command, QAction* action) {
  actions_[command] = action;
  connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
  // Whoever turns the action on later, the rule holds.
  connect(action, &QAction::enabledChanged, this, [this, command, action](bool on) {
    if (on) Gate(command, action);
  });
  Gate(command, action);
}

bool CommandRouting::FrameHandles(int command) const {
  const auto it = handlers_.find(command);
  if (it == handlers_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), &CommandRouting::Ready);
}

bool CommandRouting::Handled(int command) const {
  if (ChildCommandState(frame_->TabGroups()->ActiveChild(), command)) return true;
  return !ChildOnly(command) && FrameHandles(command);
}

void CommandRouting::Gate(int command, QAction* action) {
  if (Handled(command)) return;
  gated_.insert(command);
  action->setEnabled(false);
}

void CommandRouting::Update() {
  const QWidget* child = frame_->TabGroups()->ActiveChild();
  for (const auto& [command, action] : actions_) {
    if (const std::optional<bool> state = ChildCommandState(child, command)) {
      gated_.erase(command);
      action->setEnabled(*state);
      if (const std::optional<bool> checked = ChildCommandChecked(child, command)) {
        action->setCheckable(true);
        action->setChecked(*checked);
      }
    } else if (ChildOnly(command) || !FrameHandles(command)) {
      Gate(command, action);
    } else if (gated_.erase(command)) {
      action->setEnabled(true);
    }
  }
}

void CommandRouting::Dispatch(int command) {
  // A copy: a handler may add handlers, or close what holds this.
  std::vector<Handler> ready;
  if (const auto it = handlers_.find(command); it != handlers_.end())
    for (const Handler& h : it->second)
      if (Ready(h)) ready.push_back(h);
  if (!ready.empty()) {
    if (g_sink) g_sink->Routed(command, false);
    for (const Handler& h : ready)
      if (h.context) h.run();
    return;
  }
  if (ChildCommandHandler* handler = ChildHandlerOf(frame_->TabGroups()->ActiveChild(), command)) {
    if (g_sink) g_sink->Routed(command, true);
    handler->RunCommand(command);
    // What the command changed in the child (a save clears its modified state) shows
    // in the states at once, not at the next focus change.
    QMetaObject::invokeMethod(this, &CommandRouting::Update, Qt::QueuedConnection);
  }
}

void HandleCommand(CMainFrame* frame, int command, QObject* context, std::function<void()> run,
                   ReceiverReady ready) {
  frame->Routing().Handle(command, context, std::move(run), std::move(ready));
}

}  // namespace kestrix
