// The machine-wide session counter: one u32 in a 4-byte POSIX shared-memory object
// that the library's processes share, so that sessions on one machine get different
// session bytes in turn. Made 0666 whatever the umask.
//
// The object is never mapped: every update is a pread and a pwrite under an advisory
// lock, so a counter that another user truncated or replaced gives an error, never a
// signal. A counter that is not a regular 4-byte file, or whose owner is neither this
// user nor root, is not used: the process then counts on a private word, with one
// trace line. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace ostrel {

class SessionCounter {
 public:
  // "/{7c494dbc-b9b8-4e42-89ed-157256c67516}", or what OSTREL_GIGE_SESSION_NAME names.
  static std::string DefaultName();

  explicit SessionCounter(const std::string& name = DefaultName());
  ~SessionCounter();
  SessionCounter(const SessionCounter&) = delete;
  SessionCounter& operator=(const SessionCounter&) = delete;

  // False when the process counts on its own private word.
  bool shared() const;
  uint32_t value() const;
  // The next session byte: an increment of the counter, repeated while the low byte of
  // the new value is 0.
  uint8_t NextSession();
  // Sets the counter (tests).
  void SetForTesting(uint32_t value);

 private:
  // The shared word under the lock, or false (and the private word from then on)
  // when the object is no longer one the counter trusts. Callers hold `mutex_`.
  bool ReadShared(uint32_t& value) const;
  bool WriteShared(uint32_t value) const;
  bool Trusted() const;
  void LeaveShared(const char* why) const;

  mutable std::mutex mutex_;   // guards fd_ and private_
  mutable int fd_ = -1;        // the shared object; -1 once the private word counts
  mutable uint32_t private_ = 0;
};

}  // namespace ostrel
