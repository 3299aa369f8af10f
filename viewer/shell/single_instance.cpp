/*
 * Lets the first start of the program hold a lock and receive file paths that later starts send
 * over a local socket. Each accepted socket gets an entry in connections_, whose reader turns the
 * arriving bytes into whole frames, and Read passes their paths to open_. A connection ended by
 * its sender, a broken frame, a stall or the server's destruction goes through Close, which
 * removes the entry first. Take the lock before calling Listen, since Listen removes whatever
 * socket file has the name.
 */
#include "single_instance.h"
#include "utf16_units.h"

#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

#include <algorithm>

#include "win/clock.h"

namespace kestrix {
namespace {

constexpr int kConnectWaitMs = 1000;
constexpr int kWriteWaitMs = 2000;
// With this step and the 2000 ms limit, a silent connection is closed roughly 2000 to 2500 ms
// after its last progress.
constexpr int kStallCheckMs = 500;

}  // namespace

QString InstanceLockPath(const QString& runtime_dir) {
  return QDir(runtime_dir).filePath(QStringLiteral("kestrix-%1.lock").arg(QLatin1String(kInstanceLockGuid)));
}

QString InstanceServerName(const QString& runtime_dir) {
  return QDir(runtime_dir).filePath(
      QStringLiteral("kestrix-%1-%2").arg(QLatin1String(kMainFrameClassGuid)).arg(getuid()));
}

// The caller must keep the returned object: destroying it releases the lock.
std::unique_ptr<QLockFile> TryTakeInstanceLock(const QString& runtime_dir) {
  auto lock = std::make_unique<QLockFile>(InstanceLockPath(runtime_dir));
  // Only a dead owner makes a lock stale, never its age: the first instance may run
  // for weeks.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return nullptr;
  return lock;
}

// An empty list still connects and answers true, which is enough to bring the first instance
// forward. True means the bytes were written to the socket, not that the files were opened.
bool HandOverFiles(const QString& server_name, const QStringList& paths) {
  QLocalSocket socket;
  socket.connectToServer(server_name);
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  for (const QString& path : paths) {
    const std::vector<uint8_t> frame = EncodeOpenFrame(path.toStdU16String());
    if (!frame.empty()) socket.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
  }
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(kWriteWaitMs)) return false;
  socket.disconnectFromServer();
  return true;
}

InstanceServer::InstanceServer(std::function<void(const QString&)> open,
                               std::function<void()> bring_forward, QObject* parent)
    : QObject(parent), open_(std::move(open)), bring_forward_(std::move(bring_forward)) {
  connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
  stall_timer_.setInterval(kStallCheckMs);
  connect(&stall_timer_, &QTimer::timeout, this, &InstanceServer::DropStalled);
}

InstanceServer::~InstanceServer() {
  while (!connections_.empty()) Close(connections_.back().socket);
}

bool InstanceServer::Listen(const QString& name) {
  QLocalServer::removeServer(name);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name)) return false;
  stall_timer_.start();
  return true;
}

void InstanceServer::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connections_.push_back({socket, {}, win::SteadyMs()});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      Read(socket);  // what came with the close
      Close(socket);
    });
    if (bring_forward_) bring_forward_();
    // Bytes may have arrived before readyRead was connected, so read once by hand.
    Read(socket);
  }
}

InstanceServer::Connection* InstanceServer::Find(QLocalSocket* socket) {
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [socket](const Connection& c) { return c.socket == socket; });
  return it == connections_.end() ? nullptr : &*it;
}

void InstanceServer::Read(QLocalSocket* socket) {
  Connection* c = Find(socket);
  if (!c) return;
  const QByteArray bytes = socket->readAll();
  std::vector<std::u16string> paths;
  const int dropped_before = c->reader.DroppedFrames();
  const auto state =
      c->reader.Feed(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &paths);
  dropped_frames_ += c->reader.DroppedFrames() - dropped_before;
  // Only a finished or dropped frame counts as progress, so a sender that trickles single bytes
  // still times out.
  if (!paths.empty() || c->reader.DroppedFrames() != dropped_before) c->last_progress_ms = win::SteadyMs();
  if (state == OpenFrameReader::State::kBroken) {
    ++broken_connections_;
    Close(socket);
  }
  // The callback may show windows and run events: take no connection reference past here.
  for (const std::u16string& path : paths) open_(QStringOfUnits(path));
}

void InstanceServer::Close(QLocalSocket* socket) {
  const auto it = std::find_if(connections_.begin(), connections_.end(),
                               [socket](const Connection& c) { return c.socket == socket; });
  if (it == connections_.end()) return;
  // With the entry gone and the signals cut, abort cannot lead back into Read or Close for this
  // socket.
  connections_.erase(it);
  socket->disconnect(this);
  socket->abort();
  // Close can run inside one of the socket's own signals, so the socket must outlive this call.
  socket->deleteLater();
}

void InstanceServer::DropStalled() {
  const uint64_t now = win::SteadyMs();
  // Close erases from connections_, so the sockets are gathered before the first one is closed.
  std::vector<QLocalSocket*> stalled;
  for (const Connection& c : connections_)
    if (now - c.last_progress_ms >= kHandOverStallMs) stalled.push_back(c.socket);
  for (QLocalSocket* socket : stalled) Close(socket);
}

}  // namespace kestrix
