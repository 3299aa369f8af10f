#include "win/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace win {
namespace {

// The process's umask without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// ".<name>.XXXXXX" beside the target: hidden, and unique per writer.
std::string TempPattern(const std::string& target) {
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

ReplaceResult Failed(ReplaceStep step, int error) { return {step, error}; }

// Gives the open file `fd` (named `temp`) its mode, puts it on the disk and renames it
// over `target`; closes fd and removes `temp` on failure.
ReplaceResult CommitOpen(int fd, const std::string& temp, const std::string& target, const ReplaceOptions& options) {
  mode_t mode = 0;
  struct stat st {};
  if (options.mode)
    mode = *options.mode;
  else if (::stat(target.c_str(), &st) == 0)
    mode = st.st_mode & 07777;
  else
    mode = 0666 & ~CurrentUmask();
  ReplaceResult r;
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) r = Failed(ReplaceStep::kSync, errno);
  if (::close(fd) != 0 && r) r = Failed(ReplaceStep::kSync, errno);
  if (r && ::rename(temp.c_str(), target.c_str()) != 0) r = Failed(ReplaceStep::kRename, errno);
  if (!r) {
    ::unlink(temp.c_str());
    return r;
  }
  if (options.sync_folder) {
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is in place; a folder that cannot be synced (some file systems refuse)
    // only loses the guarantee across a crash.
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return r;
}

}  // namespace

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)), temp_(TempPattern(target_)) {
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    status_ = Failed(ReplaceStep::kCreate, errno);
    temp_.clear();
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool FileReplacement::Write(const void* data, size_t size) {
  if (!status_) {
    errno = status_.error;
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      status_ = Failed(ReplaceStep::kWrite, errno);
      return false;
    }
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

ReplaceResult FileReplacement::Commit(const ReplaceOptions& options) {
  if (!status_) return status_;
  if (fd_ < 0) return Failed(ReplaceStep::kSync, EBADF);  // committed already
  const int fd = fd_;
  fd_ = -1;
  status_ = CommitOpen(fd, temp_, target_, options);
  temp_.clear();  // renamed, or removed by the failed commit
  return status_;
}

ReplaceResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                  const ReplaceOptions& options) {
  FileReplacement file(path);
  if (!file.Write(data, size)) return file.status();
  return file.Commit(options);
}

std::string ReserveReplacementName(const std::string& target, int* error) {
  std::string temp = TempPattern(target);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return {};
  }
  ::close(fd);
  return temp;
}

ReplaceResult CommitReplacement(const std::string& temp, const std::string& target, const ReplaceOptions& options) {
  // The writer made the file by name: what is there now must be a plain file, not a
  // link planted in its place.
  const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = fd < 0 ? errno : EINVAL;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return Failed(ReplaceStep::kSync, e);
  }
  return CommitOpen(fd, temp, target, options);
}

}  // namespace win
