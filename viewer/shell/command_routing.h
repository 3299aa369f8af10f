// The main frame's command routing. A command runs in the frame (or the application)
// when a handler there took it, else in the active child frame when it handles it;
// an action whose command reaches no handler is disabled. Handlers join through
// HandleCommand rather than by connecting to the action, so the frame knows which
// commands have one. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QAction;

namespace kestrix {

class CMainFrame;

// Whether what a handler hands its command to exists now. A seam whose receiver is not
// built yet (an empty hook) answers false: its command counts as having no handler.
using ReceiverReady = std::function<bool()>;

// Where routed commands went; tests install a recording one (null: none).
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // `command` reached a handler of the frame or the application (child false), or the
  // active child frame (child true).
  virtual void Routed(int command, bool child) = 0;
};
void SetCommandSink(CommandSink* sink);

class CommandRouting : public QObject {
  Q_OBJECT
 public:
  explicit CommandRouting(CMainFrame* frame);

  // A handler of the frame or the application: `run` runs while `context` lives and
  // `ready` (empty: always) answers true. Several handlers of one command all run, in
  // the order they joined.
  void Handle(int command, QObject* context, std::function<void()> run, ReceiverReady ready = {});
  // Called by the frame for each action it makes: from then on the action routes
  // through here and stays disabled while nothing handles it.
  void Route(int command, QAction* action);

  // Whether a handler of the frame or the application takes `command` now.
  bool FrameHandles(int command) const;
  // Whether anything in the chain (frame, application, active child) takes it now.
  bool Handled(int command) const;

  // The update pass: every action's enabled state from the chain. The child's answer
  // comes first; a command nothing handles is disabled; the other states stay as their
  // handlers' own update rules set them.
  void Update();

 private:
  struct Handler {
    QPointer<QObject> context;
    std::function<void()> run;
    ReceiverReady ready;
  };
  static bool Ready(const Handler& h);
  void Dispatch(int command);
  // Turns the action off when nothing in the chain takes its command.
  void Gate(int command, QAction* action);

  CMainFrame* frame_;
  std::map<int, std::vector<Handler>> handlers_;
  std::map<int, QAction*> actions_;
  // The actions this turned off, to turn on again once a handler joins.
  std::set<int> gated_;
};

// Runs `run` for `command` while `context` lives and `ready` answers true.
void HandleCommand(CMainFrame* frame, int command, QObject* context, std::function<void()> run,
                   ReceiverReady ready = {});

}  // namespace kestrix
