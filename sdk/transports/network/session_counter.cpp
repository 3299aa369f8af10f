#include "network/session_counter.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>

#include "base/log/trace_log.h"

namespace ostrel {

namespace bip = boost::interprocess;

std::string SessionCounter::DefaultName() {
  const char* name = std::getenv("OSTREL_GIGE_SESSION_NAME");
  return name != nullptr && name[0] != '\0' ? name : "/{7c494dbc-b9b8-4e42-89ed-157256c67516}";
}

SessionCounter::SessionCounter(const std::string& name) {
  try {
    bip::permissions everyone;
    everyone.set_unrestricted();
    object_ = bip::shared_memory_object(bip::open_or_create, name.c_str(), bip::read_write, everyone);
    // shm_open applies the umask: give every user access as the permissions ask.
    (void)::fchmod(object_.get_mapping_handle().handle, 0666);
    object_.truncate(sizeof(uint32_t));
    region_ = bip::mapped_region(object_, bip::read_write, 0, sizeof(uint32_t));
    word_ = static_cast<uint32_t*>(region_.get_address());
  } catch (const bip::interprocess_exception& e) {
    OSTREL_TRACE("%s: shm exception, %s", "GMngr", e.what());
    word_ = &fallback_;
  }
}

uint32_t SessionCounter::value() const {
  return std::atomic_ref<uint32_t>(*word_).load();
}

uint8_t SessionCounter::NextSession() {
  std::atomic_ref<uint32_t> counter(*word_);
  uint32_t v;
  do {
    v = counter.fetch_add(1) + 1;
  } while ((v & 0xFFu) == 0);
  return uint8_t(v);
}

void SessionCounter::SetForTesting(uint32_t value) { std::atomic_ref<uint32_t>(*word_).store(value); }

}  // namespace ostrel
