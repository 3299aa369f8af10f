/*
 * Loads a producer's shared library, looks up its entry points by name and translates its result
 * codes. A caller loads the library, binds the function table from the handle and calls through
 * the table only if binding succeeded. Every function pointer leads into the loaded library, so
 * none may be used after it is freed. Producer kinds are told from the path alone, without loading
 * anything.
 */
#include "gentl/gentl_binding.h"

#include <dlfcn.h>
#include <strings.h>

#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

// Fn is deduced from the table member, so the cast always matches that member's type; dlsym itself
// checks no signature. On a missing name `out` is overwritten with null.
template <class Fn>
bool BindOne(void* library, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  return out != nullptr;
}

// The file name (after the last '/') begins with `prefix`, in any letter case.
bool FileNameHasPrefix(const std::string& path, const char* prefix) {
  const size_t slash = path.rfind('/');
  // Without a slash the whole path is the name. For "/opt/Itk/gentl.cti" only "gentl.cti" is
  // compared, so a directory name cannot match.
  const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  const size_t n = std::strlen(prefix);
  return std::strlen(name) >= n && strncasecmp(name, prefix, n) == 0;
}

struct ErrorRow {
  GC_ERROR code;
  HRESULT hr;
};
// Each code appears once, so row order does not matter. The casts are needed because constants
// with the top bit set are unsigned, and brace initialisation rejects the narrowing to a signed
// value.
constexpr ErrorRow kErrorRows[] = {
    {-1022, E_BUSY},
    {-1004, E_BUSY},
    {-1021, E_OUTOFMEMORY},
    {-1020, E_OUTOFMEMORY},
    {-1019, E_INVALIDARG},
    {-1017, E_INVALIDARG},
    {-1016, E_INVALIDARG},
    {-1015, E_INVALIDARG},
    {-1013, E_INVALIDARG},
    {-1009, E_INVALIDARG},
    {-1007, E_INVALIDARG},
    {-1006, E_INVALIDARG},
    {-1014, int32_t(0x8000000Au)},
    {-1008, int32_t(0x8000000Au)},
    {-1011, int32_t(0x8001011Fu)},
    {-1010, int32_t(0x8007001Fu)},
    {-1005, E_ACCESSDENIED},
    {-1003, E_NOTIMPL},
    {-1002, E_UNEXPECTED},
};

}  // namespace

// The && chain ends at the first failure: earlier members are already set, the failing one is null
// and later ones keep their previous value. A table is complete only when this returns true.
bool BindGenTL(void* library, GenTLFunctions& t) {
  return BindOne(library, "GCInitLib", t.GCInitLib) && BindOne(library, "GCCloseLib", t.GCCloseLib) &&
         BindOne(library, "GCReadPort", t.GCReadPort) && BindOne(library, "GCWritePort", t.GCWritePort) &&
         BindOne(library, "GCRegisterEvent", t.GCRegisterEvent) &&
         BindOne(library, "GCUnregisterEvent", t.GCUnregisterEvent) &&
         BindOne(library, "EventGetData", t.EventGetData) && BindOne(library, "TLOpen", t.TLOpen) &&
         BindOne(library, "TLClose", t.TLClose) && BindOne(library, "TLGetNumInterfaces", t.TLGetNumInterfaces) &&
         BindOne(library, "TLGetInterfaceID", t.TLGetInterfaceID) &&
         BindOne(library, "TLGetInterfaceInfo", t.TLGetInterfaceInfo) &&
         BindOne(library, "TLOpenInterface", t.TLOpenInterface) &&
         BindOne(library, "TLUpdateInterfaceList", t.TLUpdateInterfaceList) &&
         BindOne(library, "IFClose", t.IFClose) && BindOne(library, "IFGetNumDevices", t.IFGetNumDevices) &&
         BindOne(library, "IFGetDeviceID", t.IFGetDeviceID) &&
         BindOne(library, "IFUpdateDeviceList", t.IFUpdateDeviceList) &&
         BindOne(library, "IFOpenDevice", t.IFOpenDevice) && BindOne(library, "DevGetPort", t.DevGetPort) &&
         BindOne(library, "DevGetDataStreamID", t.DevGetDataStreamID) &&
         BindOne(library, "DevOpenDataStream", t.DevOpenDataStream) && BindOne(library, "DevClose", t.DevClose) &&
         BindOne(library, "DSAnnounceBuffer", t.DSAnnounceBuffer) &&
         BindOne(library, "DSStartAcquisition", t.DSStartAcquisition) &&
         BindOne(library, "DSStopAcquisition", t.DSStopAcquisition) && BindOne(library, "DSClose", t.DSClose) &&
         BindOne(library, "DSQueueBuffer", t.DSQueueBuffer) &&
         BindOne(library, "GCGetPortURLInfo", t.GCGetPortURLInfo);
}

void* LoadProducer(const std::string& path) {
  // RTLD_NOW makes unresolved function symbols fail here instead of at a later call. RTLD_LOCAL
  // keeps the library's symbols out of the global scope, which matters because producers export
  // the same names.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  OSTREL_TRACE("%s: load %s, %s", "init", library != nullptr ? "ok" : "failed", path.c_str());
  if (library == nullptr) {
    // dlerror clears its message when read, so it is called once and the pointer kept for both the
    // test and the trace.
    const char* why = dlerror();
    OSTREL_TRACE_ERROR("%s: %s", "init", why != nullptr ? why : "?");
  }
  return library;
}

void FreeProducer(void* library) {
  if (library != nullptr) dlclose(library);
}

HRESULT MapGenTLError(GC_ERROR code) {
  // Non-negative codes leave before the search, so 1 stays 1. A negative code without a row, such
  // as -1012, ends as E_FAIL.
  if (code >= 0) return code;
  for (const ErrorRow& r : kErrorRows)
    if (r.code == code) return r.hr;
  return E_FAIL;
}

bool IsActiveSiliconProducer(const std::string& path) { return FileNameHasPrefix(path, "TLActiveSilicon"); }
bool IsItkProducer(const std::string& path) { return FileNameHasPrefix(path, "Itk"); }

}  // namespace ostrel
