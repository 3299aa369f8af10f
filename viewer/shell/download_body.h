// The body of a fetch. While it arrives its pieces are written into an anonymous
// memory file; when it is complete the file is mapped read-only and read in place.
//
// Why not a growing vector: copying into newly allocated process memory costs a page
// fault per 4 KiB, and on virtual machines such a fault costs far more than the copy
// (a 256 MiB body took about 2.4 s to land in a vector and 0.4 s to be written into a
// memory file; bench/download_bench shows both). The kernel fills the file's pages
// without faulting. Where no memory file can be made, the body goes to the heap.
//
// Threads: one thread appends and finishes; readers use it only after that thread has
// ended (the download job's worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrix {

class DownloadBody {
 public:
  enum class Storage { MemoryFile, Heap };

  explicit DownloadBody(Storage storage = Storage::MemoryFile) : storage_(storage) {}
  ~DownloadBody();
  DownloadBody(DownloadBody&& other) noexcept;
  DownloadBody& operator=(DownloadBody&& other) noexcept;
  DownloadBody(const DownloadBody&) = delete;
  DownloadBody& operator=(const DownloadBody&) = delete;

  // False when the storage cannot take the piece (memory exhausted) or the body is
  // already finished; what arrived before stays.
  bool Append(const void* data, size_t size);
  // Makes the bytes readable; false when the mapping fails. Appending ends here.
  bool Finish();
  // Drops the bytes and the storage; the body can be filled again.
  void Clear();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes once finished (nullptr before, or when empty).
  const uint8_t* data() const;
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() == nullptr ? nullptr : data() + size_; }

 private:
  bool AppendToFile(const uint8_t* bytes, size_t size);
  void Release();

  Storage storage_;
  int fd_ = -1;
  void* map_ = nullptr;
  std::vector<uint8_t> heap_;
  size_t size_ = 0;
  bool finished_ = false;
};

}  // namespace kestrix
