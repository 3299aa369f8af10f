// Binding the camera libraries by file name: dlopen along the program's run path,
// the library's own name prefix from DllPrefix, then each entry point by name. A
// missing entry point leaves its pointer empty and every caller tests it.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrix {

// A loaded library; never unloaded (its threads may outlive our use of it).
struct BoundLibrary {
  void* handle = nullptr;
  std::string prefix;
  std::string path;  // as loaded (others that load it by this path get the same copy)
  // The entry point "<prefix>_<name>", or null.
  void* Prefixed(const char* name) const;
  // The entry point by plain name, or null.
  void* Plain(const char* name) const;
};

// Where the program's camera libraries lie: <program dir>/../lib when installed,
// <program dir>/../sdk in the build tree. (The run path of the program cannot serve:
// under the address sanitizer dlopen's caller is the sanitizer's runtime.)
QStringList ProgramLibraryDirs(const QString& program_dir);

// Loads `file_name` (a plain name is looked for in `dirs` first, then by the loader's
// standard search; an absolute path is loaded as it stands; any other name, one that
// would be found from the current folder, is refused) and reads its prefix. A library that cannot be loaded, or that
// lacks DllPrefix (or answers none), counts as missing: nothing is handed out and
// `message` receives "<file> is missing.".
std::optional<BoundLibrary> BindLibrary(const QString& file_name, QString* message,
                                        const QStringList& dirs = {});

inline constexpr const char* kOstrelPrefixedNames[] = {"deBayerV2", "write_UART", "read_UART",
                                                       "EnumV2", "Open"};
inline constexpr const char* kOstrelPlainNames[] = {
    "DllputPrivateFlag", "DllgetPrivateFlag", "DllGetDefAE", "DllAwbOnce",
    "DllGigeWriteId",    "DllGigeReadId",     "DllLensName", "DllAfStep"};
inline constexpr const char* kVarnixNames[] = {
    "Open",       "PriFlag",  "StartPushMode", "Stop",       "get_Chrome",   "get_Duration",
    "get_HFlip",  "get_Device", "get_Negative", "get_Para",  "get_Size",     "get_CapSize",
    "get_VFlip",  "put_Chrome", "put_VFlip",   "put_HFlip",  "put_Negative", "put_Para",
    "get_Pos",    "Capture",  "get_Codec",     "Dfc",        "Step",         "get_Size_ById"};

struct OstrelBinding {
  BoundLibrary library;
  std::array<void*, std::size(kOstrelPrefixedNames)> prefixed{};
  std::array<void*, std::size(kOstrelPlainNames)> plain{};
  uint16_t default_ae_target = 500;
  int af_step_count = 5;
  void* Entry(const char* name) const;  // any of the two lists, by its short name
};

struct VarnixBinding {
  BoundLibrary library;
  std::array<void*, std::size(kVarnixNames)> entries{};
  void* Entry(const char* name) const;
};

// Binds and asks DllGetDefAE (null first argument) and DllAfStep: a missing function
// or a negative HRESULT gives 500, a missing function or a zero count gives 5.
std::optional<OstrelBinding> BindOstrel(const QString& file_name, QString* message,
                                        const QStringList& dirs = {});
std::optional<VarnixBinding> BindVarnix(const QString& file_name, QString* message,
                                        const QStringList& dirs = {});

// Tells the sibling library whether RTP goes over RTSP (its private flag, bit 0), as
// the branding's "rtpoverrtsp" says. False when the library has no PriFlag.
bool ApplyRtpOverRtsp(const VarnixBinding& varnix, bool on);

}  // namespace kestrix
