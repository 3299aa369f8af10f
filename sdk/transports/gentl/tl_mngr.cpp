#include "gentl/tl_mngr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/log/trace_log.h"

namespace ostrel {
namespace {

constexpr size_t kInterfaceText = 1024;
constexpr const char kProtocolMapFile[] = "CLProtocolMap.txt";
constexpr const char kProtocolMap[] = "Active Silicon#PHX001.1.1:GenICam#GenCP_01_00";
static_assert(sizeof kProtocolMap - 1 == 45);
// Module indexes in identifiers: at most this many digits are read.
constexpr size_t kMaxIndexDigits = 7;

}  // namespace

void EnsureCLProtocolMap() {
  const char* folder = std::getenv("GENICAM_CLPROTOCOL");
  if (folder == nullptr || *folder == '\0') return;
  std::error_code ec;
  const std::filesystem::path dir(folder);
  if (!std::filesystem::is_directory(dir, ec)) return;
  const std::filesystem::path file = dir / kProtocolMapFile;
  // Written only as a new file or over an empty plain file of our own, never through a
  // link: the folder may be shared, and a link there must not make us write elsewhere.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 || st.st_uid != ::geteuid())) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return;
  size_t done = 0;
  while (done < sizeof kProtocolMap - 1) {
    const ssize_t n = ::write(fd, kProtocolMap + done, sizeof kProtocolMap - 1 - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
}

const char* OpenSystem(const GenTLFunctions& f, TL_HANDLE& system,
                       std::vector<std::shared_ptr<TLInterface>>& interfaces, GC_ERROR& e) {
  uint32_t count = 0;
  system = nullptr;
  if ((e = f.GCInitLib()) < 0) return "GCInitLib";
  if ((e = f.TLOpen(&system)) < 0) {
    system = nullptr;
    return "TLOpen";
  }
  if ((e = f.TLUpdateInterfaceList(system, nullptr, GENTL_INFINITE)) < 0) return "TLUpdateInterfaceList";
  if ((e = f.TLGetNumInterfaces(system, &count)) < 0) return "TLGetNumInterfaces";
  count = std::min(count, kMaxListed);
  for (uint32_t i = 0; i < count; ++i) {
    char id[kInterfaceText] = {};
    size_t size = sizeof id;
    if ((e = f.TLGetInterfaceID(system, i, id, &size)) < 0) return "TLGetInterfaceID";
    id[sizeof id - 1] = '\0';  // whatever size the producer reports
    char type[kInterfaceText] = {};
    size = sizeof type;
    INFO_DATATYPE data_type = INFO_DATATYPE_STRING;
    if ((e = f.TLGetInterfaceInfo(system, id, INTERFACE_INFO_TLTYPE, &data_type, type, &size)) < 0)
      return "TLGetInterfaceInfo";
    type[sizeof type - 1] = '\0';
    IF_HANDLE handle = nullptr;
    if ((e = f.TLOpenInterface(system, id, &handle)) < 0) return "TLOpenInterface";
    auto iface = std::make_shared<TLInterface>();
    iface->handle = handle;
    iface->id = id;
    iface->tl_type = type;
    interfaces.push_back(std::move(iface));
  }
  return nullptr;
}

TLMngr::TLMngr(std::vector<std::string> paths, std::function<void()> change, ModelTable& models)
    : paths_(std::move(paths)), change_(std::move(change)), models_(models) {
  thread_.Start([this] { Run(); }, win::ThreadOptions{}.WithName("tlmngr"));
}

TLMngr::~TLMngr() {
  running_ = false;
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    stop_ = true;
  }
  wakeup_.NotifyAll();
  if (thread_.Started()) thread_.Join();
  std::vector<std::shared_ptr<TLModule>> modules;
  {
    std::lock_guard<std::mutex> lock(modules_mutex_);
    modules.swap(modules_);
  }
  for (auto& m : modules) m.reset();
  change_ = nullptr;
}

std::vector<std::shared_ptr<TLModule>> TLMngr::modules() {
  std::lock_guard<std::mutex> lock(modules_mutex_);
  return modules_;
}

void TLMngr::Run() {
  try {
    StartUp();
    start_done_ = true;
    if (modules().empty()) return;
    while (running_) {
      {
        std::unique_lock<std::mutex> lock(wake_mutex_);
        wakeup_.WaitFor(lock, kDevicePassMs, [this] { return stop_; });
      }
      if (!running_) break;
      bool changed = false;
      for (const auto& m : modules())
        if (m->loopiface(models_)) changed = true;
      rounds_.fetch_add(1);
      if (changed && change_) change_();
    }
  } catch (...) {
    OSTREL_TRACE_ERROR("%s: exception", "tlmngr");
  }
}

void TLMngr::StartUp() {
  for (const std::string& path : paths_) {
    const size_t index = modules().size();
    if (index >= kMaxModules) {
      OSTREL_TRACE_ERROR("%s: too many producers, %s", "init", path.c_str());
      break;
    }
    if (auto m = OpenProducer(path, uint32_t(index))) {
      std::lock_guard<std::mutex> lock(modules_mutex_);
      modules_.push_back(std::move(m));
    }
  }
}

std::shared_ptr<TLModule> TLMngr::OpenProducer(const std::string& path, uint32_t index) {
  void* library = LoadProducer(path);
  if (library == nullptr) return nullptr;
  GenTLFunctions f;
  if (!BindGenTL(library, f)) {
    OSTREL_TRACE_ERROR("%s: load fun failed", "init");
    OSTREL_TRACE("%s: ok, %s, %u", "init", path.c_str(), 0u);
    return nullptr;
  }
  const bool active_silicon = IsActiveSiliconProducer(path);
  TL_HANDLE system = nullptr;
  std::vector<std::shared_ptr<TLInterface>> interfaces;
  GC_ERROR e = GC_ERR_SUCCESS;
  const char* failed = OpenSystem(f, system, interfaces, e);
  if (failed != nullptr) {
    OSTREL_TRACE_ERROR("%s: %s, err = %d", "init", failed, e);
    // Frame-grabber producers of this kind do not survive being closed.
    if (!active_silicon) {
      for (const auto& i : interfaces) f.IFClose(i->handle);
      if (system != nullptr) f.TLClose(system);
      FreeProducer(library);
    }
    return nullptr;
  }
  OSTREL_TRACE("%s: ok, %s, %u", "init", path.c_str(), unsigned(interfaces.size()));
  if (interfaces.empty()) return nullptr;
  auto module = std::make_shared<TLModule>(index, path, library, f, system, std::move(interfaces));
  if (active_silicon) EnsureCLProtocolMap();
  return module;
}

void TLMngr::EnumTL(std::vector<CameraDevice>& list) {
  for (const auto& m : modules()) m->Enum(list);
}

std::shared_ptr<TLCam> TLMngr::FindTLCam(const std::string& id) {
  if (id.size() < 2) return nullptr;
  const size_t caret = id.find('^', 1);
  if (caret == std::string::npos || caret == 1 || caret - 1 > kMaxIndexDigits) return nullptr;
  uint32_t index = 0;
  for (size_t i = 1; i < caret; ++i) {
    if (id[i] < '0' || id[i] > '9') return nullptr;
    index = index * 10 + uint32_t(id[i] - '0');
  }
  const auto list = modules();
  if (index >= list.size()) return nullptr;
  return list[index]->Find(id);
}

}  // namespace ostrel
