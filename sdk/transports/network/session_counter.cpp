/*
 * Opens the named shared object once, in the constructor, and decides there whether the process
 * counts on it. Later calls take mutex_, then the file lock, and work on the word with pread and
 * pwrite; when a read or an increment fails, the descriptor is closed and nothing opens it again.
 * The mutex is needed beside the file lock because flock belongs to the open file description:
 * threads using one SessionCounter share it and would not exclude each other.
 */
#include "network/session_counter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {

namespace {

constexpr off_t kWordBytes = sizeof(uint32_t);

// Holds the advisory lock of the shared object for one update.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    // A signal can interrupt the wait with EINTR, which is tried again; another error leaves
    // locked_ false, so callers must ask locked() before they touch the word.
    while ((locked_ = ::flock(fd_, LOCK_EX) == 0) == false && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (locked_) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

}  // namespace

std::string SessionCounter::DefaultName() {
  const char* name = std::getenv("OSTREL_GIGE_SESSION_NAME");
  return name != nullptr && name[0] != '\0' ? name : "/{7c494dbc-b9b8-4e42-89ed-157256c67516}";
}

SessionCounter::SessionCounter(const std::string& name) {
  // shm_open opens without following links and closes on exec.
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0) {
    OSTREL_TRACE("%s: shm open failed, errno = %d, private counter", "GMngr", errno);
    return;
  }
  fd_ = fd;
  std::lock_guard guard(mutex_);
  struct stat st {};
  // shm_open applies the umask: every user of the library shares the counter.
  if (::fstat(fd_, &st) == 0 && st.st_uid == ::geteuid()) (void)::fchmod(fd_, 0666);
  bool usable = false;
  {
    const FileLock lock(fd_);
    // A new object is empty: it gets its word under the lock, so two first users agree.
    usable = lock.locked() && ::fstat(fd_, &st) == 0 &&
             !(S_ISREG(st.st_mode) && st.st_size == 0 && ::ftruncate(fd_, kWordBytes) != 0) && Trusted();
  }
  if (!usable) LeaveShared("not a regular 4-byte object of this user or root");
}

SessionCounter::~SessionCounter() {
  if (fd_ >= 0) ::close(fd_);
}

bool SessionCounter::Trusted() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  const bool owner = st.st_uid == ::geteuid() || st.st_uid == 0;
  return S_ISREG(st.st_mode) && st.st_size == kWordBytes && owner;
}

// Const because value() may have to give up the shared object too, hence the mutable fields.
// Callers end their FileLock's block first, so that the unlock runs on a descriptor that is still
// open.
void SessionCounter::LeaveShared(const char* why) const {
  OSTREL_TRACE("%s: shared session counter not used (%s), private counter", "GMngr", why);
  ::close(fd_);
  fd_ = -1;
}

bool SessionCounter::ReadShared(uint32_t& value) const {
  uint8_t bytes[kWordBytes];
  // Size and owner can change after the constructor's check, so each read asks again; value is
  // written only on success.
  if (!Trusted() || ::pread(fd_, bytes, sizeof bytes, 0) != kWordBytes) return false;
  std::memcpy(&value, bytes, sizeof value);
  return true;
}

bool SessionCounter::WriteShared(uint32_t value) const {
  uint8_t bytes[kWordBytes];
  std::memcpy(bytes, &value, sizeof value);
  return ::pwrite(fd_, bytes, sizeof bytes, 0) == kWordBytes;
}

bool SessionCounter::shared() const {
  std::lock_guard guard(mutex_);
  return fd_ >= 0;
}

uint32_t SessionCounter::value() const {
  std::lock_guard guard(mutex_);
  if (fd_ < 0) return private_;
  bool read = false;
  uint32_t v = 0;
  {
    const FileLock lock(fd_);
    read = lock.locked() && ReadShared(v);
  }
  if (read) return v;
  LeaveShared("unreadable");
  return private_;
}

uint8_t SessionCounter::NextSession() {
  std::lock_guard guard(mutex_);
  // Only the low byte must not be 0: 0xFF goes to 0x100, then 0x101; 0xFFFFFFFF wraps to 0, then
  // goes to 1.
  const auto next = [](uint32_t v) {
    do {
      ++v;
    } while ((v & 0xFFu) == 0);
    return v;
  };
  if (fd_ >= 0) {
    bool done = false;
    uint32_t v = 0;
    {
      // Read, step and write stay under one lock, or two processes could hand out the same byte.
      const FileLock lock(fd_);
      if (lock.locked() && ReadShared(v)) {
        v = next(v);
        done = WriteShared(v);
      }
    }
    if (done) {
      private_ = v;  // where a private count would go on from
      return uint8_t(v);
    }
    LeaveShared("unreadable or unwritable");
  }
  private_ = next(private_);
  return uint8_t(private_);
}

void SessionCounter::SetForTesting(uint32_t value) {
  std::lock_guard guard(mutex_);
  private_ = value;
  if (fd_ >= 0) {
    const FileLock lock(fd_);
    if (lock.locked()) (void)WriteShared(value);
  }
}

}  // namespace ostrel
