// The byte form of object records: packed little-endian fields, read and written by
// hand. The reader never moves past the bytes it was given; a read past them fails
// and leaves the reader failed.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kestrix {

// The measurement-data readers' error boxes: an unknown version or an unreadable
// record ("ids_errorfile"), a digest or length that does not match ("ids_errordata").
void ShowFileError(QWidget* parent);
void ShowDataError(QWidget* parent);

inline constexpr uint32_t kRecordHeaderBytes = 8;  // size and kind
inline constexpr uint32_t kNameUnits = 64;         // UTF-16 units of the name field
inline constexpr uint8_t kCurrentRecordVersion = 22;

class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> data) : data_(data) {}

  bool U8(uint8_t& v);
  bool U32(uint32_t& v);
  bool I32(int32_t& v);
  bool U64(uint64_t& v);
  bool Bytes(size_t n, std::string& out);
  bool Skip(size_t n);
  // The 64-unit name field: up to its NUL, at most 63 units.
  bool Name(QString& out);
  bool ok() const { return ok_; }
  size_t remaining() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }

 private:
  bool Take(size_t n, const uint8_t** at);
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v);
  void Bytes(std::string_view bytes);
  // The 64-unit name field, NUL-terminated, the rest zero.
  void Name(const QString& name);
  size_t size() const { return out_.size(); }

 private:
  // `n` more bytes at the end, zero, to be filled in.
  uint8_t* Grow(size_t n);
  std::vector<uint8_t>& out_;
};

// Each point minus (dx, dy): unpacked two i32 (8 bytes), packed the low 16 bits of x
// and of y (4 bytes). Differences wrap as the stored 32-bit fields do.
void WritePoints(RecordWriter& out, std::span<const QPoint> points, int dx, int dy, bool packed);
// Subtraction of the writer's origin as stored: wraps instead of overflowing.
inline int32_t MinusOrigin(int32_t v, int32_t origin) { return int32_t(uint32_t(v) - uint32_t(origin)); }
inline int32_t PlusOffset(int32_t v, int32_t offset) { return int32_t(uint32_t(v) + uint32_t(offset)); }

}  // namespace kestrix
