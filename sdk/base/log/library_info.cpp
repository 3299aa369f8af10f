// Exports that answer about the library itself.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/log/library_info.h"
#include "ostrel.h"

namespace ostrel {
namespace {

std::mutex g_app_name_mutex;
std::string g_app_name;  // empty: none stored

}  // namespace

std::string AppName() {
  // The copy is made under the lock, so the caller's string stays valid when DllAppName later
  // replaces the stored one.
  std::lock_guard lock(g_app_name_mutex);
  return g_app_name;
}

}  // namespace ostrel

extern "C" {

OSTREL_API const char* DllPrefix(void) { return ostrel::kExportPrefix; }
OSTREL_API const char* DllVersion(void) { return ostrel::kVersionText; }
OSTREL_API const char* Ostrel_Version(void) { return ostrel::kVersionText; }
OSTREL_API const char* DllCamName(void) { return ostrel::kExportPrefix; }
OSTREL_API const char* DllMmgrName(void) { return ostrel::kExportPrefix; }
OSTREL_API const char* DllCompany(void) { return ostrel::kMakerName; }

OSTREL_API void DllAppName(const char* name) {
  std::lock_guard lock(ostrel::g_app_name_mutex);
  // Null stores the empty string, which AppName reports as none stored. The text is copied, so the
  // caller's buffer need not outlive the call.
  ostrel::g_app_name = (name != nullptr) ? name : "";
}

}  // extern "C"
