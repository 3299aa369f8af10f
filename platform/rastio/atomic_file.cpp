#include "rastio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace rastio {

namespace {

std::string SystemText(int error) {
  char buf[256];
  return strerror_r(error, buf, sizeof buf);
}

// The process's umask without changing it (umask() would, for every thread).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    path_ = (slash == std::string::npos ? "" : dir) + "." + name + ".XXXXXX";
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      const int e = errno;
      path_.clear();
      Fail("The file cannot be created in its folder (" + SystemText(e) + "); check that the folder exists and is writable.");
    }
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  void Commit(const std::string& target) {
    struct stat st {};
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    fchmod(fd_, mode);
    if (fsync(fd_) != 0) Fail("The file could not be written to the disk (" + SystemText(errno) + ").");
    const int rc = close(fd_);
    fd_ = -1;
    if (rc != 0) Fail("The file could not be written to the disk (" + SystemText(errno) + ").");
    if (rename(path_.c_str(), target.c_str()) != 0) {
      Fail("The file could not replace \"" + target + "\" (" + SystemText(errno) + ").");
    }
    path_.clear();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

void WriteFileAtomically(const std::string& path, ByteView bytes) {
  TempFile tmp(path);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(tmp.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = n < 0 ? errno : ENOSPC;
      Fail("The file could not be written (" + SystemText(e) + "); the previous file, if any, is unchanged.");
    }
    done += size_t(n);
  }
  tmp.Commit(path);
}

FileBytes ReadWholeFile(const std::string& path, uint64_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    Fail("The file \"" + path + "\" cannot be opened (" + SystemText(e) + ").");
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) Fail("\"" + path + "\" is not a file that can be opened.");
  if (uint64_t(st.st_size) > limit) Fail("The file \"" + path + "\" is too large to open.");
  FileBytes out;
  out.data.reset(new uint8_t[size_t(st.st_size) + 1]);  // default-initialised: no fill
  PreferHugePages(out.data.get(), size_t(st.st_size) + 1);
  const size_t want = size_t(st.st_size);
  while (out.size < want) {
    const ssize_t n = read(fd, out.data.get() + out.size, want - out.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("The file \"" + path + "\" could not be read (" + SystemText(errno) + ").");
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    out.size += size_t(n);
  }
  return out;
}

}  // namespace rastio
