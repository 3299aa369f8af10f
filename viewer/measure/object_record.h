// The byte form of object records: packed little-endian fields, read and written by
// hand. The reader never moves past the bytes it was given; a read past them fails
// and leaves the reader failed.
#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <cstring>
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

  bool U8(uint8_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(1, &p)) return false;
    v = p[0];
    return true;
  }
  bool U32(uint32_t& v) {
    const uint8_t* p = nullptr;
    if (!Take(4, &p)) return false;
    v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = int32_t(u);
    return true;
  }
  bool U64(uint64_t& v);
  bool Bytes(size_t n, std::string& out);
  // The next `n` bytes, valid as long as the data given.
  bool View(size_t n, std::string_view& out);
  bool Skip(size_t n);
  // The 64-unit name field: up to its NUL, at most 63 units.
  bool Name(QString& out);
  bool ok() const { return ok_; }
  size_t remaining() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }
  // The bytes not read yet.
  std::span<const uint8_t> Rest() const { return data_.subspan(pos_); }

 private:
  bool Take(size_t n, const uint8_t** at) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    *at = data_.data() + pos_;
    pos_ += n;
    return true;
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Little-endian stores into bytes a writer has made room for, advancing.
class ByteCursor {
 public:
  explicit ByteCursor(uint8_t* at) : p_(at) {}
  void U8(uint8_t v) { *p_++ = v; }
  void U32(uint32_t v) {
    p_[0] = uint8_t(v);
    p_[1] = uint8_t(v >> 8);
    p_[2] = uint8_t(v >> 16);
    p_[3] = uint8_t(v >> 24);
    p_ += 4;
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
  }
  void Bytes(std::string_view bytes);
  // The 64-unit name field over zero bytes: the name's units, the rest left zero.
  void Name(const QString& name);

 private:
  uint8_t* p_;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v) { Block(4).U32(v); }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void U64(uint64_t v) { Block(8).U64(v); }
  void Bytes(std::string_view bytes);
  // The 64-unit name field, NUL-terminated, the rest zero.
  void Name(const QString& name) { Block(2 * kNameUnits).Name(name); }
  // `n` more bytes at the end, zero, to be filled in through the cursor: one growth
  // for a run of fields.
  ByteCursor Block(size_t n) {
    const size_t at = out_.size();
    out_.resize(at + n);
    return ByteCursor(out_.data() + at);
  }
  size_t size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

// Each point minus (dx, dy): unpacked two i32 (8 bytes), packed the low 16 bits of x
// and of y (4 bytes). Differences wrap as the stored 32-bit fields do.
void WritePoints(RecordWriter& out, std::span<const QPoint> points, int dx, int dy, bool packed);
// Subtraction of the writer's origin as stored: wraps instead of overflowing.
inline int32_t MinusOrigin(int32_t v, int32_t origin) { return int32_t(uint32_t(v) - uint32_t(origin)); }
inline int32_t PlusOffset(int32_t v, int32_t offset) { return int32_t(uint32_t(v) + uint32_t(offset)); }

}  // namespace kestrix
