// The machine-wide session counter: one u32 in a 4-byte POSIX shared-memory object
// that every process and user of the library maps, so that sessions on one machine
// get different session bytes in turn. Made 0666 whatever the umask (every user
// shares it). When it cannot be mapped the process counts alone, with a trace line.
#pragma once

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cstdint>
#include <string>

namespace ostrel {

class SessionCounter {
 public:
  // "/{7c494dbc-b9b8-4e42-89ed-157256c67516}", or what OSTREL_GIGE_SESSION_NAME names.
  static std::string DefaultName();

  explicit SessionCounter(const std::string& name = DefaultName());
  SessionCounter(const SessionCounter&) = delete;
  SessionCounter& operator=(const SessionCounter&) = delete;

  // False when the process counts on its own fallback word.
  bool shared() const { return word_ != &fallback_; }
  uint32_t value() const;
  // The next session byte: an interlocked increment of the counter, repeated while
  // the low byte of the new value is 0.
  uint8_t NextSession();
  // Sets the counter (tests).
  void SetForTesting(uint32_t value);

 private:
  boost::interprocess::shared_memory_object object_;
  boost::interprocess::mapped_region region_;
  uint32_t fallback_ = 0;
  uint32_t* word_ = &fallback_;
};

}  // namespace ostrel
