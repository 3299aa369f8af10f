/*
 * Finds camera cards by matching device nodes with their sysfs entries, and does the file
 * operations on them. Listing pairs a register node with its DMA node, follows the register node's
 * class entry to the PCI device and builds the interface path from the ID files there. The paths
 * it returns are what Open takes; a handle is the plain file descriptor, locked until Close.
 * Failures come back as errno values.
 */
#include "pcie/posix_backend.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pcie/protocol_constants.h"

namespace pcie {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUserSuffix = "_user";
constexpr std::string_view kDmaSuffix = "_c2h_0";

// A variable set to an empty string counts as unset.
std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0' ? v : fallback;
}

// A sysfs number file ("0x10ee\n"); false when unreadable or not a number.
bool ReadHex(const fs::path& file, unsigned long& value) {
  // Extraction by word drops the trailing newline, so the end check below can demand that the
  // whole word was a number. Base 16 accepts the "0x" prefix: "0x10ee" gives 4334.
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 16);
  return end != text.c_str() && *end == '\0';
}

// Holds nothing but its two root paths, which do not change after construction, so concurrent
// calls share no changing state here.
class PosixBackend final : public Backend {
 public:
  PosixBackend(std::string device_dir, std::string sysfs_root)
      : device_dir_(std::move(device_dir)), sysfs_root_(std::move(sysfs_root)) {}

  std::vector<InterfaceFiles> ListInterfaces() override {
    std::vector<InterfaceFiles> found;
    std::error_code ec;
    fs::directory_iterator it(device_dir_, ec), end;
    std::vector<std::string> prefixes;
    // A directory that cannot be read ends the loop through `ec`, giving a shorter or empty list
    // instead of an exception.
    for (; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() > kUserSuffix.size() && name.ends_with(kUserSuffix))
        prefixes.push_back(name.substr(0, name.size() - kUserSuffix.size()));
    }
    // Directory order is unspecified; sorting makes the list repeatable. It compares text, so
    // "xdma10" comes before "xdma2".
    std::sort(prefixes.begin(), prefixes.end());
    for (const std::string& prefix : prefixes) {
      const fs::path user = fs::path(device_dir_) / (prefix + std::string(kUserSuffix));
      const fs::path dma = fs::path(device_dir_) / (prefix + std::string(kDmaSuffix));
      if (!fs::exists(dma, ec)) continue;
      const std::string path = InterfaceOfNode(user.filename().string());
      if (path.empty()) continue;
      found.push_back({path, user.string(), dma.string()});
    }
    return found;
  }

  OpenResult Open(const std::string& path) override {
    // A flock belongs to the open file description, which a child process would share: without
    // O_CLOEXEC a started program could keep the card locked after Close.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {-1, errno};
    // Opened without sharing: a card another process holds fails like a sharing
    // violation.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Taken before close, which may overwrite errno.
      const int error = errno == EWOULDBLOCK ? EBUSY : errno;
      ::close(fd);
      return {-1, error};
    }
    return {fd, 0};
  }

  // Leaves the descriptor's own file offset alone. A short read is a success with fewer bytes, so
  // the caller must compare `bytes` with what it asked for.
  IoResult ReadAt(int handle, uint64_t position, void* buffer, size_t length) override {
    const ssize_t n = ::pread(handle, buffer, length, off_t(position));
    return n < 0 ? IoResult{0, errno} : IoResult{size_t(n), 0};
  }

  IoResult WriteAt(int handle, uint64_t position, const void* data, size_t length) override {
    const ssize_t n = ::pwrite(handle, data, length, off_t(position));
    return n < 0 ? IoResult{0, errno} : IoResult{size_t(n), 0};
  }

  IoResult Read(int handle, void* buffer, size_t capacity) override {
    ssize_t n;
    // A signal that interrupts the wait is no failure, so the read starts again. A result of 0
    // passes through as success without a frame.
    do n = ::read(handle, buffer, capacity);
    while (n < 0 && errno == EINTR);
    return n < 0 ? IoResult{0, errno} : IoResult{size_t(n), 0};
  }

  // Ignores the -1 of a failed Open. Closing the descriptor also drops its lock.
  void Close(int handle) override {
    if (handle >= 0) ::close(handle);
  }

 private:
  // The node's class entry (<sysfs>/class/<class>/<node>/device) links to its PCI
  // device, whose directory name is the bus address.
  std::string InterfaceOfNode(const std::string& node) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(sysfs_root_) / "class", ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const fs::path link = it->path() / node / "device";
      if (!fs::exists(link, ec)) continue;
      // Resolves the link to the real directory, whose last part is the address (0000:03:00.0);
      // the link's own name would just be "device".
      const fs::path device = fs::canonical(link, ec);
      if (ec) continue;
      return InterfacePathOf(device.string(), device.filename().string());
    }
    return {};
  }

  std::string device_dir_;
  std::string sysfs_root_;
};

}  // namespace

std::string InterfacePathOf(const std::string& pci_device_dir, const std::string& address) {
  const fs::path dir(pci_device_dir);
  unsigned long vendor = 0, device = 0, sub_vendor = 0, sub_device = 0, revision = 0;
  if (!ReadHex(dir / "vendor", vendor) || !ReadHex(dir / "device", device) ||
      !ReadHex(dir / "subsystem_vendor", sub_vendor) || !ReadHex(dir / "subsystem_device", sub_device) ||
      !ReadHex(dir / "revision", revision)) {
    return {};
  }
  // The masks hold each field to its printed width, so the text is 49 characters and fits. The
  // subsystem device goes before its vendor: 0x0007 and 0x10ee give subsys_000710EE.
  char head[80];
  std::snprintf(head, sizeof head, "\\\\?\\pci#ven_%04lX&dev_%04lX&subsys_%04lX%04lX&rev_%02lX#", vendor & 0xFFFF,
                device & 0xFFFF, sub_device & 0xFFFF, sub_vendor & 0xFFFF, revision & 0xFF);
  return head + address + "#" + kInterfaceClass;
}

// The environment is read here, once; changing it later does not move an existing back end.
std::unique_ptr<Backend> MakePosixBackend(std::string device_dir, std::string sysfs_root) {
  if (device_dir.empty()) device_dir = EnvOr("OSTREL_PCIE_DEV_DIR", "/dev");
  if (sysfs_root.empty()) sysfs_root = EnvOr("OSTREL_PCIE_SYSFS", "/sys");
  return std::make_unique<PosixBackend>(std::move(device_dir), std::move(sysfs_root));
}

}  // namespace pcie
