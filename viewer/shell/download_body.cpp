/*
 * Collects a body in pieces and exposes it as one read-only block. Append fills either the memory
 * file or the heap vector, Finish maps the file, and data() then picks whichever of the two holds
 * the bytes. size_ counts the bytes stored and is also the length of the mapping, so it must not
 * change while map_ is set.
 */
#include "download_body.h"

#include <cerrno>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace kestrix {

DownloadBody::~DownloadBody() { Release(); }

DownloadBody::DownloadBody(DownloadBody&& other) noexcept
    : storage_(other.storage_),
      fd_(std::exchange(other.fd_, -1)),
      map_(std::exchange(other.map_, nullptr)),
      heap_(std::move(other.heap_)),
      size_(std::exchange(other.size_, 0)),
      finished_(std::exchange(other.finished_, false)) {}

DownloadBody& DownloadBody::operator=(DownloadBody&& other) noexcept {
  if (this != &other) {
    // Must run before size_ is overwritten, because munmap needs the old length.
    Release();
    storage_ = other.storage_;
    fd_ = std::exchange(other.fd_, -1);
    map_ = std::exchange(other.map_, nullptr);
    heap_ = std::move(other.heap_);
    other.heap_.clear();
    size_ = std::exchange(other.size_, 0);
    finished_ = std::exchange(other.finished_, false);
  }
  return *this;
}

bool DownloadBody::Append(const void* data, size_t size) {
  if (finished_) return false;
  if (size == 0) return true;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The file is made with the first non-empty piece. If that fails, storage_ switches to Heap and
  // stays there, even after Clear.
  if (storage_ == Storage::MemoryFile && fd_ < 0 && heap_.empty()) {
    fd_ = memfd_create("kestrix-download", MFD_CLOEXEC);
    if (fd_ < 0) storage_ = Storage::Heap;
  }
  if (fd_ >= 0) return AppendToFile(bytes, size);
  try {
    heap_.insert(heap_.end(), bytes, bytes + size);  // grows geometrically
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_ += size;
  return true;
}

// A short write (the memory file could not grow) leaves the file at the bytes that
// made it in, so the size stays exact.
bool DownloadBody::AppendToFile(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
    size_ += size_t(n);
  }
  return true;
}

bool DownloadBody::Finish() {
  if (finished_) return true;
  // mmap rejects a length of 0, so an empty body finishes without a mapping. After a failed
  // mapping finished_ stays false and the bytes remain in the file.
  if (fd_ >= 0 && size_ > 0) {
    void* map = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (map == MAP_FAILED) return false;
    map_ = map;
  }
  finished_ = true;
  return true;
}

void DownloadBody::Clear() {
  Release();
  std::vector<uint8_t>().swap(heap_);
  size_ = 0;
  finished_ = false;
}

const uint8_t* DownloadBody::data() const {
  if (!finished_ || size_ == 0) return nullptr;
  return map_ != nullptr ? static_cast<const uint8_t*>(map_) : heap_.data();
}

// Leaves size_, heap_ and finished_ to the caller; a second call does nothing.
void DownloadBody::Release() {
  if (map_ != nullptr) munmap(map_, size_);
  if (fd_ >= 0) close(fd_);
  map_ = nullptr;
  fd_ = -1;
}

}  // namespace kestrix
