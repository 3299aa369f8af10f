#include "rastio/memory_tiff.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace rastio {

namespace {

const TIFFFieldInfo kBlockField[] = {
    {kTiffBlockTag, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_UNDEFINED, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("MeasurementBlock")},
};

TIFFExtendProc g_parentExtender = nullptr;

void ExtendTags(TIFF* tif) {
  TIFFMergeFieldInfo(tif, kBlockField, 1);
  if (g_parentExtender) g_parentExtender(tif);
}

// Registers the private tag once for every handle, and silences libtiff's global
// handlers: messages reach the caller through the per-handle handler.
void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_parentExtender = TIFFSetTagExtender(ExtendTags);
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
  });
}

}  // namespace

int MemoryTiff::ErrorHandler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* self = static_cast<MemoryTiff*>(user);
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  self->error_ = std::string(module ? module : "TIFF") + ": " + text;
  return 1;
}

tmsize_t MemoryTiff::Read(thandle_t h, void* buf, tmsize_t n) {
  auto* self = static_cast<MemoryTiff*>(h);
  if (self->writing_ || n < 0 || self->pos_ >= self->in_.size()) return 0;
  const uint64_t take = std::min<uint64_t>(uint64_t(n), self->in_.size() - self->pos_);
  std::memcpy(buf, self->in_.data() + self->pos_, size_t(take));
  self->pos_ += take;
  return tmsize_t(take);
}

tmsize_t MemoryTiff::Write(thandle_t h, void* buf, tmsize_t n) {
  auto* self = static_cast<MemoryTiff*>(h);
  if (!self->writing_ || n < 0) return -1;
  Bytes& out = self->out_;
  const uint64_t end = self->pos_ + uint64_t(n);
  const auto* bytes = static_cast<const uint8_t*>(buf);
  // Strips arrive in order at the end: appended, so no byte is zero-filled first.
  // libtiff also seeks back to patch its header, and past the end to align.
  if (self->pos_ > out.size()) out.resize(size_t(self->pos_));
  const size_t overlap = size_t(std::min<uint64_t>(end, out.size()) - self->pos_);
  if (overlap > 0) std::memcpy(out.data() + self->pos_, bytes, overlap);
  out.insert(out.end(), bytes + overlap, bytes + n);
  self->pos_ = end;
  return n;
}

toff_t MemoryTiff::Seek(thandle_t h, toff_t off, int whence) {
  auto* self = static_cast<MemoryTiff*>(h);
  const uint64_t size = self->writing_ ? self->out_.size() : self->in_.size();
  uint64_t base = whence == SEEK_CUR ? self->pos_ : whence == SEEK_END ? size : 0;
  self->pos_ = base + off;
  return self->pos_;
}

int MemoryTiff::Close(thandle_t) { return 0; }

toff_t MemoryTiff::Size(thandle_t h) {
  auto* self = static_cast<MemoryTiff*>(h);
  return self->writing_ ? self->out_.size() : self->in_.size();
}

std::unique_ptr<MemoryTiff> MemoryTiff::OpenForReading(ByteView bytes) {
  InitialiseOnce();
  std::unique_ptr<MemoryTiff> m(new MemoryTiff);
  m->in_ = bytes;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorHandler, m.get());
  // Bounds any single buffer libtiff allocates from header values.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(std::max<uint64_t>(bytes.size() * 4, uint64_t(1) << 30)));
  TIFFOpenOptionsSetWarningHandlerExtR(opts, [](TIFF*, void*, const char*, const char*, va_list) { return 1; },
                                       nullptr);
  m->tiff_ = TIFFClientOpenExt("memory", "rm", m.get(), Read, Write, Seek, Close, Size, nullptr, nullptr, opts);
  TIFFOpenOptionsFree(opts);
  if (!m->tiff_) Fail("The TIFF file could not be read: " + (m->error_.empty() ? "bad header" : m->error_));
  return m;
}

std::unique_ptr<MemoryTiff> MemoryTiff::OpenForWriting(size_t expectedBytes) {
  InitialiseOnce();
  std::unique_ptr<MemoryTiff> m(new MemoryTiff);
  m->writing_ = true;
  // Reserved address space costs nothing until written; it spares the copies of a
  // growing buffer. Capped, so a wrong guess cannot ask for absurd amounts.
  m->out_ = TakeOutputBuffer();
  if (m->out_.capacity() < expectedBytes) {
    m->out_ = Bytes();
    m->out_.reserve(std::min<size_t>(expectedBytes, size_t(1) << 31));
    PreferHugePages(m->out_.data(), m->out_.capacity());
  }
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorHandler, m.get());
  m->tiff_ = TIFFClientOpenExt("memory", "w", m.get(), Read, Write, Seek, Close, Size, nullptr, nullptr, opts);
  TIFFOpenOptionsFree(opts);
  if (!m->tiff_) Fail("The TIFF encoder could not start: " + m->error_);
  return m;
}

Bytes MemoryTiff::Finish() {
  if (tiff_) {
    TIFFClose(tiff_);
    tiff_ = nullptr;
  }
  return std::move(out_);
}

MemoryTiff::~MemoryTiff() {
  if (tiff_) TIFFClose(tiff_);
}

}  // namespace rastio
