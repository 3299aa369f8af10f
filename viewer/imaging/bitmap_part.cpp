/*
 * Looks at a bitmap's headers ahead of the tft module, so that a picture over the memory budget is
 * refused before its pixels are read. ReadBitmapPartWithin takes the first 54 bytes, derives the
 * full size from them and may rewrite the file size field. ReplaySource then feeds those bytes and
 * the rest of the source to the tft module, which does the parsing.
 */
#include "imaging/bitmap_part.h"

#include "imaging/memory_budget.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrix {

SourceCursor::SourceCursor(ByteSource& source, uint64_t offset)
    : source_(source), pos_(offset), size_(source.Size()) {}

size_t SourceCursor::Read(uint8_t* out, size_t n) {
  const std::optional<size_t> got = source_.ReadAt(pos_, out, n);
  if (!got) throw SystemReadError(errno);
  pos_ += *got;
  return *got;
}

std::optional<uint64_t> SourceCursor::Remaining() const {
  if (!size_) return std::nullopt;
  // A position past the end counts as nothing left; a plain subtraction would wrap to a huge
  // number.
  return *size_ > pos_ ? *size_ - pos_ : 0;
}

namespace {

// Gives back bytes already taken from a source, then the rest of it, so the headers can
// be looked at before the tft module reads them.
class ReplaySource : public tft::Source {
 public:
  ReplaySource(const uint8_t* head, size_t n, tft::Source& rest) : head_(head), n_(n), rest_(rest) {}
  size_t Read(uint8_t* out, size_t n) override {
    size_t done = std::min(n, n_ - pos_);
    std::memcpy(out, head_ + pos_, done);
    pos_ += done;
    if (done < n) done += rest_.Read(out + done, n - done);
    return done;
  }
  std::optional<uint64_t> Remaining() const override {
    const auto rest = rest_.Remaining();
    if (!rest) return std::nullopt;
    return *rest + (n_ - pos_);
  }

 private:
  const uint8_t* head_;
  size_t n_;
  size_t pos_ = 0;
  tft::Source& rest_;
};

constexpr size_t kHeadersSize = 14 + 40;

}  // namespace

Dib ReadBitmapPartWithin(tft::Source& src, SizeField sizeField) {
  uint8_t head[kHeadersSize];
  size_t got = 0;
  // One read may return fewer bytes than asked. A source that ends early skips the checks below,
  // and the tft module gets the bytes it had.
  while (got < kHeadersSize) {
    const size_t r = src.Read(head + got, kHeadersSize - got);
    if (r == 0) break;
    got += r;
  }
  if (got == kHeadersSize) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, head + 14, sizeof h);
    const bool known = h.biSize == 40 && h.biPlanes == 1 && h.biCompression == BI_RGB &&
                       (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24);
    const dib_layout::Layout l = known ? dib_layout::LayoutOf(h) : dib_layout::Layout{};
    if (l.valid) {
      const uint64_t rest = dib_layout::ColourTableBytes(h.biBitCount) + l.pixelBytes;
      // The module sees the field as rewritten here: a 24-bit picture 3 wide and 2 high has rows
      // padded to 12 bytes, so it becomes 24 + 54 = 78. A total beyond 32 bits does not fit, and
      // the field stays as read.
      if (sizeField == SizeField::Ignored && rest + 54 <= UINT32_MAX) {
        const uint32_t field = uint32_t(rest + 54);
        std::memcpy(head + 2, &field, 4);
      }
      uint32_t field;
      std::memcpy(&field, head + 2, 4);
      // Only a header the tft module would accept reaches the budget, so its own
      // messages keep their order.
      if (rest + 54 == field && rest + 40 > ImageMemoryBudget()) throw tft::Error(tft::kLowMemory);
    }
  }
  ReplaySource replay(head, got, src);
  return Dib::adopt(tft::ReadBitmapPart(replay).release());
}

}  // namespace kestrix
