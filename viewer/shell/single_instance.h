// One running instance per user: the first start takes a lock file in the user's
// runtime folder and, once its main frame exists, listens on a local socket; a later
// start finds the lock taken, sends the files of its command line to that socket and
// ends. The server lives on the main thread; senders are other processes.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "hand_over_frame.h"

class QLocalSocket;

namespace kestrix {

inline constexpr char kInstanceLockGuid[] = "{1330F37E-709F-44BF-850A-EF43FBFD1662}";
inline constexpr char kMainFrameClassGuid[] = "{514CAF40-BC61-4056-A7FD-D9B6252DC724}";

// A connection that completes no frame for this long (on the Clock) is closed.
inline constexpr uint64_t kHandOverStallMs = 2000;

QString InstanceLockPath(const QString& runtime_dir);
// The socket path: the main frame's class id and the user id, in the runtime folder.
QString InstanceServerName(const QString& runtime_dir);

// The lock of the first instance, or null when another running process holds it.
// A lock left behind by a process that has ended is taken over.
std::unique_ptr<QLockFile> TryTakeInstanceLock(const QString& runtime_dir);

// The second start's side: one frame per path, over one connection. False when no
// server answered (the first instance has no window yet or is gone).
bool HandOverFiles(const QString& server_name, const QStringList& paths);

class InstanceServer : public QObject {
  Q_OBJECT
 public:
  // `open` gets each path that arrives; `bring_forward` runs for each connection
  // (a second start with no files still brings the first forward).
  InstanceServer(std::function<void(const QString&)> open, std::function<void()> bring_forward,
                 QObject* parent = nullptr);
  ~InstanceServer() override;

  // Removes a socket file left by an ended instance first (the lock says none runs).
  bool Listen(const QString& name);
  // Closes connections that completed no frame within kHandOverStallMs; a timer runs
  // it every half second, tests call it after moving the clock.
  void DropStalled();
  int OpenConnections() const { return int(connections_.size()); }
  int DroppedFrames() const { return dropped_frames_; }
  int BrokenConnections() const { return broken_connections_; }

 private:
  struct Connection {
    QLocalSocket* socket;
    OpenFrameReader reader;
    uint64_t last_progress_ms;
  };
  void Accept();
  void Read(QLocalSocket* socket);
  void Close(QLocalSocket* socket);
  Connection* Find(QLocalSocket* socket);

  std::function<void(const QString&)> open_;
  std::function<void()> bring_forward_;
  QLocalServer server_;
  QTimer stall_timer_;
  std::vector<Connection> connections_;
  int dropped_frames_ = 0;
  int broken_connections_ = 0;
};

}  // namespace kestrix
