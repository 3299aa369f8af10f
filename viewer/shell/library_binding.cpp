/*
 * Loads a camera library, asks it for its name prefix, and looks up its entry points into arrays
 * that run parallel to the name lists in the header. BindOstrel and BindVarnix both go through
 * BindLibrary, which refuses or reports a library before any entry is looked up. Entry() later
 * turns a name back into its array index, and ApplyRtpOverRtsp calls through it.
 */
#include "library_binding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include "branding.h"

#include <cstdio>
#include <cstring>

namespace kestrix {
namespace {

using PrefixFn = const char* (*)();
using DefaultAeFn = int32_t (*)(void*, uint16_t*);
using AfStepFn = int (*)();

// The index found here is also the index into the binding's pointer array, so names and pointers
// must keep the same order. An unknown name gives -1.
template <size_t N>
int IndexOf(const char* const (&names)[N], const char* name) {
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(names[i], name) == 0) return int(i);
  return -1;
}

}  // namespace

// Prefix "Ostrel" and name "deBayerV2" give "Ostrel_deBayerV2".
void* BoundLibrary::Prefixed(const char* name) const {
  char symbol[256];
  const int n = std::snprintf(symbol, sizeof symbol, "%s_%s", prefix.c_str(), name);
  // snprintf returns the length it needed, so 256 or more means the name was cut; a cut name could
  // match another symbol.
  if (n < 0 || size_t(n) >= sizeof symbol) return nullptr;
  return Plain(symbol);
}

void* BoundLibrary::Plain(const char* name) const { return handle ? dlsym(handle, name) : nullptr; }

// cleanPath resolves the ".." in the text: "/opt/k/bin" gives "/opt/k/lib" and "/opt/k/sdk". The
// first folder that holds the file wins.
QStringList ProgramLibraryDirs(const QString& program_dir) {
  return {QDir::cleanPath(program_dir + QStringLiteral("/../lib")),
          QDir::cleanPath(program_dir + QStringLiteral("/../sdk"))};
}

std::optional<BoundLibrary> BindLibrary(const QString& file_name, QString* message,
                                        const QStringList& dirs) {
  // A relative name with a folder in it would be found from the current folder.
  if (!QDir::isAbsolutePath(file_name) && !IsPlainName(file_name)) {
    if (message) *message = QStringLiteral("%1 is missing.").arg(file_name);
    return std::nullopt;
  }
  QString path = file_name;
  // When no folder has the file, path stays the bare name and dlopen uses its standard search.
  if (!QDir::isAbsolutePath(file_name)) {
    for (const QString& dir : dirs) {
      if (const QString candidate = dir + QLatin1Char('/') + file_name; QFileInfo::exists(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  BoundLibrary lib;
  lib.path = QFile::encodeName(path).toStdString();
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps this
  // library's symbols from serving libraries loaded afterwards.
  lib.handle = dlopen(lib.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto prefix = lib.handle ? reinterpret_cast<PrefixFn>(dlsym(lib.handle, "DllPrefix")) : nullptr;
  const char* text = prefix ? prefix() : nullptr;
  if (!text) {
    // dlsym was skipped without a handle, so dlerror still describes the failed dlopen.
    if (!lib.handle) std::fprintf(stderr, "kestrix: %s\n", dlerror());
    // Kept loaded when it was: unloading a library whose initialisers ran is riskier
    // than the little memory it keeps.
    if (message) *message = QStringLiteral("%1 is missing.").arg(file_name);
    return std::nullopt;
  }
  lib.prefix = text;
  return lib;
}

void* OstrelBinding::Entry(const char* name) const {
  if (const int i = IndexOf(kOstrelPrefixedNames, name); i >= 0) return prefixed[size_t(i)];
  if (const int i = IndexOf(kOstrelPlainNames, name); i >= 0) return plain[size_t(i)];
  return nullptr;
}

void* VarnixBinding::Entry(const char* name) const {
  const int i = IndexOf(kVarnixNames, name);
  return i >= 0 ? entries[size_t(i)] : nullptr;
}

bool ApplyRtpOverRtsp(const VarnixBinding& varnix, bool on) {
  using PriFlag = uint32_t (*)(uint32_t value, uint32_t mask);
  auto* pri_flag = reinterpret_cast<PriFlag>(varnix.Entry("PriFlag"));
  if (!pri_flag) return false;
  constexpr uint32_t kRtpOverRtsp = 1;
  // The mask names the one bit to change: on passes (1, 1), off passes (0, 1), and the other flags
  // keep their values.
  pri_flag(on ? kRtpOverRtsp : 0, kRtpOverRtsp);
  return true;
}

std::optional<OstrelBinding> BindOstrel(const QString& file_name, QString* message,
                                        const QStringList& dirs) {
  auto lib = BindLibrary(file_name, message, dirs);
  if (!lib) return std::nullopt;
  OstrelBinding b{*lib};
  for (size_t i = 0; i < b.prefixed.size(); ++i) b.prefixed[i] = lib->Prefixed(kOstrelPrefixedNames[i]);
  for (size_t i = 0; i < b.plain.size(); ++i) b.plain[i] = lib->Plain(kOstrelPlainNames[i]);
  // Looked up for completeness of the old interface; nothing calls them.
  (void)lib->Plain("DllGigeWrite");
  (void)lib->Plain("DllGigeRead");
  // The pointer is tested before the call. 500 is assigned again because a failing call may have
  // written to the target.
  if (const auto ae = reinterpret_cast<DefaultAeFn>(b.Entry("DllGetDefAE"));
      !ae || ae(nullptr, &b.default_ae_target) < 0)
    b.default_ae_target = 500;
  const auto af = reinterpret_cast<AfStepFn>(b.Entry("DllAfStep"));
  // A missing function counts as 0 and so shares the fallback with a library that answers 0.
  b.af_step_count = af ? af() : 0;
  if (b.af_step_count == 0) b.af_step_count = 5;
  return b;
}

std::optional<VarnixBinding> BindVarnix(const QString& file_name, QString* message,
                                        const QStringList& dirs) {
  auto lib = BindLibrary(file_name, message, dirs);
  if (!lib) return std::nullopt;
  VarnixBinding b{*lib};
  for (size_t i = 0; i < b.entries.size(); ++i) b.entries[i] = lib->Prefixed(kVarnixNames[i]);
  return b;
}

}  // namespace kestrix
