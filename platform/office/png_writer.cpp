#include "office/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace office {
namespace {

void PutU32(QByteArray& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

// One chunk: length, type, data, and the CRC over type and data.
void PutChunk(QByteArray& out, const char (&type)[5], const char* data, uint32_t size) {
  PutU32(out, size);
  out.append(type, 4);
  if (size) out.append(data, size);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size) crc = crc32(crc, reinterpret_cast<const Bytef*>(data), size);
  PutU32(out, uint32_t(crc));
}

struct Layout {
  QImage::Format format;
  int color_type;  // PNG colour type: 0 grey, 2 RGB, 6 RGBA
  int channels;
};

Layout LayoutFor(const QImage& image) {
  if (image.format() == QImage::Format_Grayscale8) return {QImage::Format_Grayscale8, 0, 1};
  if (image.hasAlphaChannel()) return {QImage::Format_RGBA8888, 6, 4};
  return {QImage::Format_RGB888, 2, 3};
}

// The filtered bytes a stripe holds at most. Below zlib's 32 KiB window plus its
// lookahead-limited reach (65,274 bytes) the window never slides, and sliding (rewriting
// 64 Ki hash entries per 32 KiB of input) would be most of the run-length coder's time.
constexpr size_t kStripeBytes = 64000;
// Every how many bytes of a row the filter estimate looks at: odd, so it visits every
// channel, and wide, so the estimate costs a fraction of the filtering itself.
constexpr size_t kSampleStep = 17;

enum Filter : uint8_t { kNone = 0, kSub = 1, kUp = 2, kPaeth = 4 };

inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// How far a residual is from zero, the byte read as signed: the usual stand-in for what
// it will cost once deflated.
inline uint32_t Cost(unsigned residual) {
  const unsigned v = residual & 0xffu;
  return v < 128 ? v : 256 - v;
}

// The filter whose residuals on a sample of `row` are smallest; `prev` is the row above,
// null for the first.
Filter ChooseFilter(const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  uint32_t none = 0, sub = 0, up = 0, paeth = 0;
  for (size_t i = bpp; i < n; i += kSampleStep) {
    const int x = row[i], a = row[i - bpp];
    none += Cost(unsigned(x));
    sub += Cost(unsigned(x - a));
    if (prev) {
      const int b = prev[i], c = prev[i - bpp];
      up += Cost(unsigned(x - b));
      paeth += Cost(unsigned(x - Paeth(a, b, c)));
    }
  }
  Filter best = sub <= none ? kSub : kNone;
  uint32_t least = std::min(sub, none);
  if (prev && up < least) best = kUp, least = up;
  if (prev && paeth < least) best = kPaeth;
  return best;
}

// Sixteen bytes, and eight 16-bit lanes: the compiler's vectors, so the filters run a
// register at a time wherever the target has them. Loads and stores go through memcpy,
// since rows need not be aligned.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Lanes8 = int16_t __attribute__((vector_size(16)));

template <typename V>
inline V Load(const uint8_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// out[i] = a[i] - b[i] for i < n.
void Difference(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* __restrict out) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const Bytes16 d = Load<Bytes16>(a + i) - Load<Bytes16>(b + i);
    std::memcpy(out + i, &d, 16);
  }
  for (; i < n; ++i) out[i] = uint8_t(a[i] - b[i]);
}

// out[i] = x[i] less the Paeth predictor of left a, above b and above-left c, for i < n.
void PaethResidual(const uint8_t* x, const uint8_t* a, const uint8_t* b, const uint8_t* c, size_t n,
                   uint8_t* __restrict out) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const Lanes8 va = __builtin_convertvector(Load<Bytes8>(a + i), Lanes8);
    const Lanes8 vb = __builtin_convertvector(Load<Bytes8>(b + i), Lanes8);
    const Lanes8 vc = __builtin_convertvector(Load<Bytes8>(c + i), Lanes8);
    Lanes8 pa = vb - vc, pb = va - vc, pc = va + vb - vc - vc;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    const Lanes8 predicted = ((pa <= pb) & (pa <= pc)) ? va : (pb <= pc ? vb : vc);
    const Bytes8 d = Load<Bytes8>(x + i) - __builtin_convertvector(predicted, Bytes8);
    std::memcpy(out + i, &d, 8);
  }
  for (; i < n; ++i) out[i] = uint8_t(x[i] - Paeth(a[i], b[i], c[i]));
}

// `out` gets the filter byte, then the n bytes of `row` under `filter`.
void FilterRow(Filter filter, const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp, uint8_t* __restrict out) {
  *out++ = filter;
  const size_t lead = std::min(bpp, n);  // the first pixel has no left neighbour
  switch (filter) {
    case kNone:
      std::memcpy(out, row, n);
      return;
    case kSub:
      std::memcpy(out, row, lead);
      Difference(row + lead, row, n - lead, out + lead);
      return;
    case kUp:
      Difference(row, prev, n, out);
      return;
    case kPaeth:
      Difference(row, prev, lead, out);
      PaethResidual(row + lead, row, prev + lead, prev, n - lead, out + lead);
      return;
  }
}

// A picture as it is encoded: its pixels in the PNG's layout, and its stripes.
struct Source {
  QImage pixels;
  Layout layout{};
  size_t row_bytes = 0;
  int stripe_rows = 1;
  size_t first_stripe = 0;  // in the list of all pictures' stripes
  size_t stripes = 0;
};

// One stripe's share of the zlib stream: its rows, filtered, as a raw deflate stream
// that ends on a byte (full flush) or, for the picture's last stripe, ends the stream.
struct Stripe {
  const Source* source = nullptr;
  int first_row = 0;
  int rows = 0;
  std::string deflated;
  uLong adler = 1;  // of the filtered bytes alone
  size_t filtered_bytes = 0;
  bool ok = false;
};

// A raw deflate stream used for one stripe after another by one thread.
class StripeDeflater {
 public:
  StripeDeflater() { ready_ = deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) == Z_OK; }
  ~StripeDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  StripeDeflater(const StripeDeflater&) = delete;
  StripeDeflater& operator=(const StripeDeflater&) = delete;

  // `in` deflated into `out` as a stream of its own, through `room` (a buffer kept from
  // stripe to stripe, so it is not cleared each time); false when zlib fails.
  bool Deflate(std::vector<uint8_t>& in, bool last, std::vector<uint8_t>& room, std::string& out) {
    if (!ready_ || deflateReset(&z_) != Z_OK) return false;
    const size_t bound = size_t(deflateBound(&z_, uLong(in.size()))) + 16;  // the full flush's empty block too
    if (room.size() < bound) room.resize(bound);
    z_.next_in = in.data();
    z_.avail_in = uInt(in.size());
    z_.next_out = room.data();
    z_.avail_out = uInt(room.size());
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    for (;;) {
      if (z_.avail_out == 0) {  // the bound was short after all: give zlib more room
        const size_t used = room.size();
        room.resize(used * 2);
        z_.next_out = room.data() + used;
        z_.avail_out = uInt(room.size() - used);
      }
      const int rc = deflate(&z_, flush);
      if (last ? rc == Z_STREAM_END : rc == Z_OK && z_.avail_in == 0 && z_.avail_out > 0) break;
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_out == 0)) return false;
    }
    out.assign(reinterpret_cast<const char*>(room.data()), size_t(z_.total_out));
    return true;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
};

// What one thread keeps from stripe to stripe.
struct Worker {
  StripeDeflater deflater;
  std::vector<uint8_t> filtered;
  std::vector<uint8_t> room;
};

// The Adler-32 of what `adler` covers followed by n zero bytes: the second sum grows by
// the first n times.
uLong AdlerAfterZeros(uLong adler, size_t n) {
  constexpr uint64_t kBase = 65521;
  const uint64_t s1 = adler & 0xffff, s2 = (adler >> 16) & 0xffff;
  return uLong(((s2 + (n % kBase) * s1) % kBase) << 16 | s1);
}

void EncodeStripe(Stripe& stripe, Worker& w) {
  const Source& s = *stripe.source;
  const size_t bpp = size_t(s.layout.channels);
  std::vector<uint8_t>& filtered = w.filtered;
  filtered.resize(size_t(stripe.rows) * (s.row_bytes + 1));
  uint8_t* out = filtered.data();
  uLong adler = 1;
  for (int y = stripe.first_row; y < stripe.first_row + stripe.rows; ++y, out += s.row_bytes + 1) {
    const uint8_t* row = s.pixels.constScanLine(y);
    const uint8_t* prev = y > 0 ? s.pixels.constScanLine(y - 1) : nullptr;
    // A row equal to the one above is all zeros under Up, and so is known without a look
    // at its bytes; flat pictures are mostly such rows.
    if (prev && std::memcmp(row, prev, s.row_bytes) == 0) {
      *out = kUp;
      std::memset(out + 1, 0, s.row_bytes);
      adler = AdlerAfterZeros(adler32(adler, out, 1), s.row_bytes);
    } else {
      FilterRow(ChooseFilter(row, prev, s.row_bytes, bpp), row, prev, s.row_bytes, bpp, out);
      adler = adler32(adler, out, uInt(s.row_bytes + 1));
    }
  }
  stripe.filtered_bytes = filtered.size();
  stripe.adler = adler;
  const bool last = stripe.first_row + stripe.rows == s.pixels.height();
  stripe.ok = w.deflater.Deflate(filtered, last, w.room, stripe.deflated);
}

// Takes the next stripe not yet taken until none is left; the sources are only read. A
// stripe that runs out of memory stays not ok (its picture comes out empty) and ends this
// worker's share; the others take the rest.
void DrainStripes(std::vector<Stripe>& stripes, std::atomic<size_t>& next, Worker& worker) noexcept {
  try {
    for (size_t i = next++; i < stripes.size(); i = next++) EncodeStripe(stripes[i], worker);
  } catch (const std::bad_alloc&) {
  }
  // Workers stand for the process's life: the room a rare very wide picture took goes back.
  constexpr size_t kKeep = 4 * kStripeBytes;
  if (worker.filtered.capacity() > kKeep) std::vector<uint8_t>().swap(worker.filtered);
  if (worker.room.capacity() > kKeep) std::vector<uint8_t>().swap(worker.room);
}

// Encoder threads that stand ready for the process's life, each keeping its zlib state
// and buffers: starting a thread per core for every filled report (and the allocator
// arenas and zlib states they bring and hand back) cost more than encoding a report's
// flat pictures. One job at a time: the caller that holds `job_` works on its stripes
// with up to `seats_` helpers; a caller finding the pool busy encodes alone. Helpers
// touch a job only while counted in `running_`, and the caller returns only when that
// is 0 with no seat left, so the stripes outlive every use.
class StripePool {
 public:
  static StripePool& Instance() {
    static StripePool pool;
    return pool;
  }

  ~StripePool() {
    {
      const std::lock_guard lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Run(std::vector<Stripe>& stripes, size_t helpers) {
    std::unique_lock job(job_, std::try_to_lock);
    std::atomic<size_t> next{0};
    if (!job.owns_lock() || helpers == 0) {
      Worker alone;
      DrainStripes(stripes, next, alone);
      return;
    }
    {
      const std::lock_guard lock(m_);
      Grow(helpers);
      stripes_ = &stripes;
      next_ = &next;
      seats_ = std::min(helpers, threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    DrainStripes(stripes, next, caller_);
    std::unique_lock lock(m_);
    seats_ = 0;  // a helper waking late finds nothing to join
    done_.wait(lock, [&] { return running_ == 0; });
    stripes_ = nullptr;
    next_ = nullptr;
  }

 private:
  StripePool() = default;

  // Under m_: at least `count` helper threads, as far as the system gives them.
  void Grow(size_t count) {
    while (threads_.size() < count) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        return;  // the helpers there are, and the caller, do the work
      }
    }
  }

  void Serve() {
    Worker worker;
    uint64_t seen = 0;
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || (generation_ != seen && seats_ > 0); });
      if (stop_) return;
      seen = generation_;
      --seats_;
      ++running_;
      std::vector<Stripe>& stripes = *stripes_;
      std::atomic<size_t>& next = *next_;
      lock.unlock();
      DrainStripes(stripes, next, worker);
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex job_;  // held by the caller whose stripes the helpers work on
  Worker caller_;   // the job holder's own, kept like the helpers'
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  std::vector<Stripe>* stripes_ = nullptr;
  std::atomic<size_t>* next_ = nullptr;
  size_t seats_ = 0;
  size_t running_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

void EncodeStripes(std::vector<Stripe>& stripes, unsigned threads) {
  const unsigned wanted = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>(stripes.size(), wanted);
  StripePool::Instance().Run(stripes, workers > 0 ? workers - 1 : 0);
}

// The zlib stream of a picture's stripes: header, the stripes in order, and the Adler-32
// of all filtered bytes combined from the stripes' own.
QByteArray JoinedStream(std::span<const Stripe> stripes) {
  QByteArray idat("\x78\x01", 2);  // deflate, 32 KiB window, fastest
  size_t size = 6;
  for (const Stripe& s : stripes) size += s.deflated.size();
  if (size > size_t(std::numeric_limits<int32_t>::max())) return {};
  idat.reserve(qsizetype(size));
  uLong adler = 1;
  for (const Stripe& s : stripes) {
    if (!s.ok) return {};
    idat.append(s.deflated.data(), qsizetype(s.deflated.size()));
    adler = adler32_combine(adler, s.adler, z_off_t(s.filtered_bytes));
  }
  PutU32(idat, uint32_t(adler));
  return idat;
}

QByteArray PngOf(const Source& source, const QImage& image, std::span<const Stripe> stripes) {
  const QByteArray idat = JoinedStream(stripes);
  if (idat.isEmpty()) return {};
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(idat.size() + 64);
  QByteArray header;
  PutU32(header, uint32_t(source.pixels.width()));
  PutU32(header, uint32_t(source.pixels.height()));
  header.append(char(8));  // bits per channel
  header.append(char(source.layout.color_type));
  header.append(3, '\0');  // deflate, adaptive filtering, no interlace
  PutChunk(png, "IHDR", header.constData(), uint32_t(header.size()));
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    QByteArray phys;
    PutU32(phys, uint32_t(image.dotsPerMeterX()));
    PutU32(phys, uint32_t(image.dotsPerMeterY()));
    phys.append(char(1));  // the unit is the metre
    PutChunk(png, "pHYs", phys.constData(), uint32_t(phys.size()));
  }
  PutChunk(png, "IDAT", idat.constData(), uint32_t(idat.size()));
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

// `image` in the PNG's layout with its stripes planned from `first_stripe` on; a source
// without stripes when the image cannot be encoded.
Source Plan(const QImage& image, size_t first_stripe) {
  Source s;
  s.first_stripe = first_stripe;
  if (image.isNull()) return s;
  s.layout = LayoutFor(image);
  s.row_bytes = size_t(image.width()) * size_t(s.layout.channels);
  // zlib counts in 32-bit units: a stripe must fit, and the IDAT chunk's length too.
  if (uint64_t(image.height()) * (s.row_bytes + 1) > uint64_t(std::numeric_limits<int32_t>::max())) return s;
  s.pixels = image.convertToFormat(s.layout.format);
  if (s.pixels.isNull()) return s;
  s.stripe_rows = int(std::max<size_t>(1, kStripeBytes / (s.row_bytes + 1)));
  s.stripes = size_t((s.pixels.height() + s.stripe_rows - 1) / s.stripe_rows);
  return s;
}

}  // namespace

std::vector<QByteArray> EncodePngs(std::span<const QImage> images, unsigned threads) {
  std::vector<Source> sources;
  sources.reserve(images.size());
  size_t total = 0;
  for (const QImage& image : images) {
    sources.push_back(Plan(image, total));
    total += sources.back().stripes;
  }
  std::vector<Stripe> stripes;
  stripes.reserve(total);
  for (const Source& s : sources)
    for (int first = 0; first < s.pixels.height() && s.stripes; first += s.stripe_rows) {
      Stripe& stripe = stripes.emplace_back();
      stripe.source = &s;
      stripe.first_row = first;
      stripe.rows = std::min(s.stripe_rows, s.pixels.height() - first);
    }
  EncodeStripes(stripes, threads);

  std::vector<QByteArray> pngs(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const Source& s = sources[i];
    if (s.stripes) pngs[i] = PngOf(s, images[i], std::span<const Stripe>(stripes).subspan(s.first_stripe, s.stripes));
  }
  return pngs;
}

QByteArray EncodePng(const QImage& image) { return std::move(EncodePngs(std::span<const QImage>(&image, 1)).front()); }

}  // namespace office
