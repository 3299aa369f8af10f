#pragma once
// The one road by which the file readers reach their bytes: a file descriptor or a
// memory buffer, read and written at absolute offsets. Fuzz targets and tests feed
// memory; the viewer feeds files; both run the same reader code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrix {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The current size, or nullopt when it cannot be taken (errno tells why).
  virtual std::optional<uint64_t> Size() = 0;
  // Reads up to n bytes at `offset`; fewer only at the end. Nullopt on an I/O error.
  virtual std::optional<size_t> ReadAt(uint64_t offset, void* out, size_t n) = 0;
  // Writes all n bytes at `offset`, or answers false.
  virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  // Cuts (or extends) the source to `size` bytes.
  virtual bool Truncate(uint64_t size) = 0;
  virtual bool Writable() const = 0;

  // Exactly n bytes at `offset`, or false (short or failed).
  bool ReadExactly(uint64_t offset, void* out, size_t n);
  // `rows` rows of `rowBytes` bytes at `offset`, the first landing last in `data`; false
  // when any row is short or fails. One read a row unless the source does better.
  virtual bool ReadRowsReversed(uint64_t offset, uint8_t* data, size_t rowBytes, size_t rows);
};

// An open file. Owns the descriptor and closes it.
class FdByteSource : public ByteSource {
 public:
  FdByteSource(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~FdByteSource() override;
  FdByteSource(const FdByteSource&) = delete;
  FdByteSource& operator=(const FdByteSource&) = delete;

  std::optional<uint64_t> Size() override;
  std::optional<size_t> ReadAt(uint64_t offset, void* out, size_t n) override;
  bool WriteAt(uint64_t offset, const void* data, size_t n) override;
  bool Truncate(uint64_t size) override;
  bool Writable() const override { return writable_; }
  // Scattered reads, many rows a call: a frame of thousands of rows costs a few system
  // calls instead of one a row.
  bool ReadRowsReversed(uint64_t offset, uint8_t* data, size_t rowBytes, size_t rows) override;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool writable_;
};

// A file held in memory; writable, so in-place edits can be fuzzed and tested.
class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource() = default;
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryByteSource(const uint8_t* data, size_t n) : bytes_(data, data + n) {}

  std::optional<uint64_t> Size() override { return bytes_.size(); }
  std::optional<size_t> ReadAt(uint64_t offset, void* out, size_t n) override;
  bool WriteAt(uint64_t offset, const void* data, size_t n) override;
  bool Truncate(uint64_t size) override;
  bool Writable() const override { return true; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kestrix
