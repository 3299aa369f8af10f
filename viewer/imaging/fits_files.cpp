#include "imaging/fits_files.h"

#include "imaging/bayer_patterns.h"
#include "imaging/dib_vector_forms.h"
#include "imaging/fits_header_check.h"
#include "imaging/fits_inflate.h"
#include "imaging/fits_sample_rows.h"
#include "imaging/frame_rows.h"
#include "imaging/large_pages.h"
#include "imaging/memory_budget.h"
#include "imaging/picture_block_pool.h"
#include "imaging/write_all.h"
#include "win/atomic_file.h"

#include <fcntl.h>
#include <fitsio.h>
#include <immintrin.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrix {
namespace {

struct FitsCloser {
  void operator()(fitsfile* f) const {
    int status = 0;
    fits_close_file(f, &status);
  }
};
using FitsPtr = std::unique_ptr<fitsfile, FitsCloser>;

// ---- Reading ----

enum class ImagePlace { kNone, kHere, kCompressed };

// Moves to the image: the primary array, or the extension after an empty primary array.
// A plain image extension is read here; a binary table may hold a tile-compressed image
// (as compressed files are written), which cfitsio decodes only in the helper process:
// even moving to it runs cfitsio's compression code on the file's values.
ImagePlace FindImage(fitsfile* f, int& naxis, const HeaderBytesReader& read) {
  int status = 0;
  int type = 0;
  if (fits_get_hdu_type(f, &type, &status) || type != IMAGE_HDU) return ImagePlace::kNone;
  if (fits_get_img_dim(f, &naxis, &status)) return ImagePlace::kNone;
  if (naxis == 0) {
    LONGLONG headStart = 0, dataStart = 0, next = 0;
    if (fits_get_hduaddrll(f, &headStart, &dataStart, &next, &status) || next < 0) return ImagePlace::kNone;
    switch (ExtensionAt(read, uint64_t(next))) {
      case FitsExtension::kBinaryTable:
        // The header check costs less than starting the helper for a file it refuses.
        return CompressedImageHeaderIsSound(read, uint64_t(next)) ? ImagePlace::kCompressed : ImagePlace::kNone;
      case FitsExtension::kImage:
        if (fits_movrel_hdu(f, 1, &type, &status) || type != IMAGE_HDU) return ImagePlace::kNone;
        if (fits_get_img_dim(f, &naxis, &status)) return ImagePlace::kNone;
        break;
      case FitsExtension::kOther:
        return ImagePlace::kNone;
    }
  }
  return naxis == 2 || naxis == 3 ? ImagePlace::kHere : ImagePlace::kNone;
}

std::string ReadText(fitsfile* f, const char* key) {
  char value[FLEN_VALUE] = {};
  int status = 0;
  if (fits_read_key(f, TSTRING, key, value, nullptr, &status)) return {};
  return value;
}

std::optional<double> ReadNumber(fitsfile* f, const char* key) {
  char value[FLEN_VALUE] = {};
  char comment[FLEN_COMMENT] = {};
  int status = 0;
  if (fits_read_keyword(f, key, value, comment, &status)) return std::nullopt;
  return FitsNumberValue(value);
}

// 0 when absent, not a number or out of range.
int ReadInt(fitsfile* f, const char* key) {
  const std::optional<double> value = ReadNumber(f, key);
  return value && *value >= INT32_MIN && *value <= INT32_MAX ? int(*value) : 0;
}

// The Dib form holding samples of `bits` bits: the next form up.
uint16_t DeepFormFor(int bits) {
  for (uint16_t form : {30, 33, 36, 42, 48}) {
    if (form >= 3 * bits) return form;
  }
  return 48;
}

// A colour file's BITDEPTH: a sample depth (9..16), or a Dib bit count (30..48) as older
// files of this program wrote it; anything else: full 16-bit samples.
uint16_t ColourBitCount(int bitDepth) {
  if (bitDepth >= 9 && bitDepth <= 16) return DeepFormFor(bitDepth);
  if (bitDepth >= 30 && bitDepth <= 48) return DeepFormFor((bitDepth + 2) / 3);
  return 48;
}

// The image's scaling when it is exactly the unsigned 16-bit convention (BSCALE 1,
// BZERO 32768), the form this program and most cameras write.
bool IsUnsignedShortImage(fitsfile* f) {
  return ReadNumber(f, "BSCALE").value_or(1) == 1 && ReadNumber(f, "BZERO").value_or(0) == 32768;
}

// Rows of `rowBytes` read at a time: about 256 KiB of a plane, which stays in the
// processor's cache while it is turned into picture rows and is large enough for
// cfitsio to read it in one call past its record buffers (measured: 128 KiB to 1 MiB
// all do; 32 KiB and single rows pay cfitsio's per-call and per-record costs).
size_t BlockRows(size_t rowBytes, size_t rows) { return std::clamp<size_t>((size_t(256) << 10) / rowBytes, 1, rows); }

// Scratch samples of a whole plane from the picture block pool: when a picture of the
// same size was read before, the block is already mapped and its pages cost nothing.
// Its old contents are never read: every user writes every sample first.
template <class T>
class PooledSamples {
 public:
  PooledSamples() = default;
  PooledSamples(const PooledSamples&) = delete;
  PooledSamples& operator=(const PooledSamples&) = delete;
  ~PooledSamples() { PictureBlockPool::Shared().Give(data_, bytes_); }

  bool Allocate(size_t count) {
    bytes_ = count * sizeof(T);
    data_ = static_cast<T*>(PictureBlockPool::Shared().Take(bytes_));
    if (data_) PreferLargePages(data_, bytes_);
    return data_ != nullptr;
  }
  T* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_ = nullptr;
  size_t bytes_ = 0;
};

// The image's rows, FITS order, one plane at a time, read straight into the caller's
// buffer. An unsigned 16-bit image is read as raw signed samples (cfitsio's offset
// switched off) and `Flip()` tells the caller to turn the sign bit on the way into the
// picture, which saves cfitsio's separate pass over the samples.
template <class T>
class FitsRows {
 public:
  FitsRows(fitsfile* f, int cfitsType, size_t width) : f_(f), type_(cfitsType), w_(width) {}

  bool Load() {
    int status = 0;
    if (sizeof(T) == 2 && IsUnsignedShortImage(f_)) {
      if (fits_set_bscale(f_, 1, 0, &status)) return false;
      type_ = TSHORT;
      flip_ = 0x8000;
    }
    return true;
  }
  // `count` rows from `row` of one plane, one after the other.
  bool Read(size_t row, size_t count, size_t plane, T* out) {
    long first[3] = {1, long(row + 1), long(plane + 1)};
    int status = 0;
    return fits_read_pix(f_, type_, first, LONGLONG(count * w_), nullptr, out, nullptr, &status) == 0;
  }
  // XORed into every sample read (16-bit samples only).
  uint16_t Flip() const { return flip_; }

 private:
  fitsfile* f_;
  int type_;
  size_t w_;
  uint16_t flip_ = 0;
};

// Grey and colour rows: blocks of rows of each plane, small enough to stay in the
// processor's cache and large enough for cfitsio to read them in one call past its
// record buffers; each row is spread (grey) or woven (colour) into its Dib row from
// there. No buffer of the whole picture is written.
template <class T>
bool ReadPlaneRows(FitsRows<T>& rows, Dib& dib, size_t w, size_t h, size_t planes, bool topDown) {
  const size_t stride = DibStride(dib);
  uint8_t* bits = DibGetBits(dib);
  const size_t blockRows = BlockRows(w * sizeof(T), h);
  const size_t planeStep = blockRows * w * sizeof(T);
  std::unique_ptr<T[]> block(new (std::nothrow) T[planes * blockRows * w]);
  if (!block) return false;
  const auto* blockBytes = reinterpret_cast<const uint8_t*>(block.get());
  for (size_t r0 = 0; r0 < h; r0 += blockRows) {
    const size_t count = std::min(blockRows, h - r0);
    for (size_t p = 0; p < planes; ++p) {
      if (!rows.Read(r0, count, p, block.get() + p * blockRows * w)) return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t r = r0 + i;
      uint8_t* row = bits + (topDown ? h - 1 - r : r) * stride;
      const uint8_t* red = blockBytes + i * w * sizeof(T);
      if (planes == 3) {
        WeaveColourRow(row, red, red + planeStep, red + 2 * planeStep, w, sizeof(T), rows.Flip());
      } else {
        SpreadGreyRow(row, red, w, sizeof(T), rows.Flip());
      }
    }
  }
  return true;
}

// A Bayer mosaic: the samples, bottom row first as the demosaic takes them, then the
// demosaic into the Dib. Each block of rows is read into its final place and turned
// over (and its signs flipped) there while it is in cache.
template <class T>
bool ReadBayerRows(FitsRows<T>& rows, Dib& dib, size_t w, size_t h, bool topDown, BayerPattern pattern,
                   int bitDepth) {
  const DemosaicFunction deBayer = BoundDemosaic();
  if (!deBayer) return false;
  PooledSamples<T> samples;
  if (!samples.Allocate(w * h)) return false;
  const size_t blockRows = BlockRows(w * sizeof(T), h);
  for (size_t r0 = 0; r0 < h; r0 += blockRows) {
    const size_t count = std::min(blockRows, h - r0);
    T* block = samples.get() + (topDown ? h - r0 - count : r0) * w;
    if (!rows.Read(r0, count, 0, block)) return false;
    if (topDown) FlipRows(reinterpret_cast<uint8_t*>(block), w * sizeof(T), count);
    if (rows.Flip() != 0) FlipSampleSigns(reinterpret_cast<uint16_t*>(block), count * w, rows.Flip());
  }
  const BayerPattern firstHanded = topDown ? LastRowPattern(pattern, uint32_t(h)) : pattern;
  const uint8_t inBits = sizeof(T) == 1 ? 8 : uint8_t(bitDepth > 8 && bitDepth <= 16 ? bitDepth : 16);
  return deBayer(DemosaicCodeFor(firstHanded), int32_t(w), int32_t(h), samples.get(), DibGetBits(dib), inBits,
                 uint8_t(sizeof(T) == 1 ? 24 : 48)) == 0;
}

template <class T>
Dib ReadSamples(fitsfile* f, int naxis, const long* size, int cfitsType) {
  const size_t w = size_t(size[0]), h = size_t(size[1]);
  const int planes = naxis == 3 ? 3 : 1;
  const uint16_t outBits = sizeof(T) == 1 ? 24 : 48;
  const dib_layout::Layout layout = dib_layout::LayoutOf(40, int64_t(w), int64_t(h), outBits);
  const uint64_t sampleBytes = uint64_t(w) * h * planes * sizeof(T);
  if (!layout.valid || layout.blockSize + sampleBytes > ImageMemoryBudget()) return {};
  const std::string colourType = ReadText(f, "COLORTYP");
  const int bitDepth = sizeof(T) == 2 ? ReadInt(f, "BITDEPTH") : 0;
  // The first FITS row is the top of the picture, the Dib's last stored row.
  const bool topDown = ReadText(f, "ROWORDER") != "BOTTOM-UP";
  FitsRows<T> rows(f, cfitsType, w);
  if (!rows.Load()) return {};

  Dib dib = Dib::allocate(size_t(layout.blockSize));
  if (!dib) return {};
  PreferLargePages(dib.data(), dib.size());
  dib.header() = dib_layout::MakeHeader(int32_t(w), int32_t(h), outBits);
  ZeroRowPadding(dib);
  dib.header().biSizeImage = uint32_t(layout.pixelBytes);

  const std::optional<BayerPattern> bayer = naxis == 2 ? ParseBayerPattern(colourType) : std::nullopt;
  if (bayer) {
    if (!ReadBayerRows(rows, dib, w, h, topDown, *bayer, bitDepth)) return {};
    if (sizeof(T) == 2 && bitDepth >= 9 && bitDepth <= 15) dib.header().biBitCount = DeepFormFor(bitDepth);
    return dib;
  }
  if (!ReadPlaneRows(rows, dib, w, h, size_t(planes), topDown)) return {};
  if (planes == 3 && sizeof(T) == 2) dib.header().biBitCount = ColourBitCount(bitDepth);
  return dib;
}

// `limit`: the bytes a memory file holds; the image's data must lie within them (cfitsio
// reads whole 2880-byte records and does not check a memory file's end). `inflated`
// reads a compressed image through the helper; empty for the helper's own plain files,
// which are never handed on again.
Dib ReadOpened(fitsfile* raw, std::optional<uint64_t> limit, const HeaderBytesReader& read,
               const std::function<Dib()>& inflated) {
  FitsPtr f(raw);
  int naxis = 0;
  switch (FindImage(f.get(), naxis, read)) {
    case ImagePlace::kNone:
      return {};
    case ImagePlace::kCompressed:
      f.reset();
      return inflated ? inflated() : Dib();
    case ImagePlace::kHere:
      break;
  }
  int status = 0;
  if (limit) {
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (fits_get_hduaddrll(f.get(), &headStart, &dataStart, &dataEnd, &status) || dataEnd < 0 ||
        uint64_t(dataEnd) > *limit) {
      return {};
    }
  }
  long size[3] = {0, 0, 1};
  int bitpix = 0;
  if (fits_get_img_size(f.get(), 3, size, &status) || fits_get_img_type(f.get(), &bitpix, &status)) return {};
  if (size[0] <= 0 || size[1] <= 0 || size[0] > INT32_MAX || size[1] > INT32_MAX) return {};
  if (naxis == 3 && size[2] != 3) return {};
  if (bitpix == BYTE_IMG) return ReadSamples<uint8_t>(f.get(), naxis, size, TBYTE);
  if (bitpix == SHORT_IMG) return ReadSamples<uint16_t>(f.get(), naxis, size, TUSHORT);
  return {};
}

HeaderBytesReader DescriptorReader(int fd) {
  return [fd](uint64_t offset, uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd, out + done, n - done, off_t(offset + done));
      if (got <= 0) return false;
      done += size_t(got);
    }
    return true;
  };
}

Dib ReadInflated(int fd);

std::mutex openedHookMutex;
std::function<void(const std::string&)> openedHook;

void RunOpenedHook(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(openedHookMutex);
    hook = openedHook;
  }
  if (hook) hook(path);
}

// The file open at `fd`: cfitsio reads it through the descriptor's /proc name, which
// names the open file itself, so cfitsio, the header check and the helper all see the
// same bytes. `inflate`: a compressed image goes to the helper (files from outside).
Dib OpenFitsDescriptor(int fd, bool inflate) {
  int status = 0;
  fitsfile* f = nullptr;
  if (fits_open_diskfile(&f, ("/proc/self/fd/" + std::to_string(fd)).c_str(), READONLY, &status)) return {};
  return ReadOpened(f, std::nullopt, DescriptorReader(fd),
                    inflate ? std::function<Dib()>([fd] { return ReadInflated(fd); }) : nullptr);
}

// Opened once: a second open by name could meet another file put there in between,
// whose compressed header would then reach cfitsio in this process unchecked.
Dib OpenFitsFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  RunOpenedHook(path);
  Dib dib = OpenFitsDescriptor(fd, true);
  ::close(fd);
  return dib;
}

// The picture of the compressed file open at `fd`, from the helper's plain copy.
Dib ReadInflated(int fd) {
  const int plain = InflateCompressedFits(fd, ImageMemoryBudget());
  if (plain < 0) return {};
  Dib dib = OpenFitsDescriptor(plain, false);
  ::close(plain);
  return dib;
}

// ---- Writing ----

int CompressionCode(int compression) {
  switch (compression) {
    case 2:
      return RICE_1;
    case 3:
      return HCOMPRESS_1;
    default:
      return GZIP_1;
  }
}

// A file written under a temporary name of its own beside the target and moved over it,
// on the disk, when complete; removed on every other way out.
class AtomicFitsFile {
 public:
  explicit AtomicFitsFile(const std::string& target) : target_(target) {}
  ~AtomicFitsFile() {
    file_.reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  // Creates the file with an image of the given form; the status of the failing call.
  int Create(int bitpix, int naxis, long* axes, int compression) {
    temp_ = win::ReserveReplacementName(target_, nullptr);
    if (temp_.empty()) return FILE_NOT_CREATED;
    ::unlink(temp_.c_str());  // cfitsio creates only files that do not exist
    int status = 0;
    fitsfile* f = nullptr;
    if (fits_create_diskfile(&f, temp_.c_str(), &status)) return status;
    file_.reset(f);
    if (compression != 0) {
      if (fits_set_compression_type(f, CompressionCode(compression), &status)) return status;
      // One tile per plane: HCOMPRESS works on two-dimensional tiles only.
      long tile[3] = {axes[0], axes[1], 1};
      if (fits_set_tile_dim(f, naxis, tile, &status)) return status;
    }
    if (fits_create_img(f, bitpix, naxis, axes, &status)) return status;
    return 0;
  }
  fitsfile* get() const { return file_.get(); }
  // Closes the file unfinished (an error status spares cfitsio's zero fill of the data
  // still missing); the destructor removes it.
  void Abandon() {
    int status = FILE_NOT_CREATED;
    fits_close_file(file_.release(), &status);
  }
  // Closes the file and, when everything succeeded, moves it onto the target.
  int Commit(int status) {
    fitsfile* f = file_.release();
    fits_close_file(f, &status);
    if (status != 0) return status;
    const win::ReplaceResult r = win::CommitReplacement(temp_, target_);
    temp_.clear();  // committed, or removed by the failed commit
    return r ? 0 : FILE_NOT_CREATED;
  }

 private:
  std::string target_;
  std::string temp_;
  FitsPtr file_;
};

// 16-bit samples as the file stores them: the sign bit turned (the unsigned convention,
// BZERO 32768) and big-endian, in one pass over a block that is still in cache.
void StoredSamplesTail(uint16_t* samples, size_t from, size_t count) noexcept {
  for (size_t i = from; i < count; ++i) {
    const uint16_t v = uint16_t(samples[i] ^ 0x8000);
    samples[i] = uint16_t((v >> 8) | (v << 8));
  }
}

KX_AVX2 void StoredSamplesAvx2(uint16_t* samples, size_t count) noexcept {
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
                                        6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i sign = _mm256_set1_epi16(int16_t(0x0080));  // the sign bit, already swapped
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    auto* at = reinterpret_cast<__m256i*>(samples + i);
    _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_shuffle_epi8(_mm256_loadu_si256(at), swap), sign));
  }
  StoredSamplesTail(samples, i, count);
}

void ToStoredSamples(uint16_t* samples, size_t count) noexcept {
  if (vector_forms::UseAvx2()) {
    StoredSamplesAvx2(samples, count);
  } else {
    StoredSamplesTail(samples, 0, count);
  }
}

// Whether the three samples of each of the `w` pixels at `row` are equal.
bool PixelsAreGreyTail(const uint8_t* row, size_t from, size_t w, size_t sampleSize) noexcept {
  const size_t pixelBytes = 3 * sampleSize;
  for (size_t x = from; x < w; ++x) {
    const uint8_t* p = row + x * pixelBytes;
    if (std::memcmp(p, p + sampleSize, sampleSize) != 0 || std::memcmp(p, p + 2 * sampleSize, sampleSize) != 0) {
      return false;
    }
  }
  return true;
}

// Each byte compared with the byte one sample on, where both belong to one pixel: 96
// bytes (three vectors, whole pixels) at a time, the pixels' last samples masked off.
KX_AVX2 bool PixelsAreGreyAvx2(const uint8_t* row, size_t w, size_t sampleSize) noexcept {
  struct Masks {
    alignas(32) uint8_t m[2][3][32];
  };
  static const Masks masks = [] {
    Masks k{};
    for (size_t s = 1; s <= 2; ++s)
      for (size_t j = 0; j < 3; ++j)
        for (size_t b = 0; b < 32; ++b) k.m[s - 1][j][b] = (32 / s * j + b / s) % 3 != 2 ? 0xFF : 0;
    return k;
  }();
  const uint8_t(&m)[3][32] = masks.m[sampleSize - 1];
  const __m256i m0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m[0]));
  const __m256i m1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m[1]));
  const __m256i m2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m[2]));
  const size_t rowBytes = 3 * w * sampleSize;
  const size_t pixelsPerStep = 32 / sampleSize;
  __m256i bad = _mm256_setzero_si256();
  size_t at = 0;
  // The last load of a step ends one sample past it: keep that inside the row.
  for (; at + 96 + sampleSize <= rowBytes; at += 96) {
    const uint8_t* p = row + at;
    for (size_t j = 0; j < 3; ++j) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * j + sampleSize));
      bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_cmpeq_epi8(a, b), j == 0 ? m0 : j == 1 ? m1 : m2));
    }
  }
  return _mm256_testz_si256(bad, bad) && PixelsAreGreyTail(row, at / 96 * pixelsPerStep, w, sampleSize);
}

bool PixelsAreGrey(const uint8_t* row, size_t w, size_t sampleSize) noexcept {
  return vector_forms::UseAvx2() ? PixelsAreGreyAvx2(row, w, sampleSize) : PixelsAreGreyTail(row, 0, w, sampleSize);
}

// Writes the image one block of rows of one plane at a time: `fill(row, count, plane,
// out)` puts `count` FITS rows of a plane into `out` and answers false to stop (the
// status is then kFitsStopped). Uncompressed images go out in blocks that stay in cache,
// as the file's own bytes (16-bit ones turned into stored samples here), which cfitsio
// writes as they are: its conversion copy and byte swap are skipped. Compressed ones go
// a whole plane at a time, which is one tile.
constexpr int kFitsStopped = -2;

template <class Fill>
int WriteBlocks(fitsfile* f, size_t w, size_t h, size_t planes, size_t sampleSize, bool compressed, Fill fill) {
  int status = 0;
  const size_t rowBytes = w * sampleSize;
  const size_t blockRows = compressed ? h : BlockRows(rowBytes, h);
  PooledSamples<uint8_t> block;
  if (!block.Allocate(blockRows * rowBytes)) return kFitsNoMemory;
  for (size_t plane = 0; plane < planes; ++plane) {
    for (size_t r0 = 0; r0 < h; r0 += blockRows) {
      const size_t count = std::min(blockRows, h - r0);
      if (!fill(r0, count, plane, block.get())) return kFitsStopped;
      const LONGLONG first = LONGLONG(plane * w * h + r0 * w);
      if (compressed) {
        if (fits_write_img(f, sampleSize == 1 ? TBYTE : TUSHORT, first + 1, LONGLONG(count * w), block.get(),
                           &status)) {
          return status;
        }
        continue;
      }
      if (sampleSize == 2) ToStoredSamples(reinterpret_cast<uint16_t*>(block.get()), count * w);
      if (fits_write_tblbytes(f, 1, first * LONGLONG(sampleSize) + 1, LONGLONG(count * rowBytes), block.get(),
                              &status)) {
        return status;
      }
    }
  }
  return 0;
}

void WriteRowOrder(fitsfile* f, int& status) {
  char value[] = "TOP-DOWN";
  fits_write_key(f, TSTRING, "ROWORDER", value, "First row is the top of the picture", &status);
}

}  // namespace

Dib OpenFitsImage(const std::string& path) { return OpenFitsFile(path); }

void SetFitsOpenedHook(std::function<void(const std::string& path)> hook) {
  std::lock_guard lock(openedHookMutex);
  openedHook = std::move(hook);
}

Dib OpenFitsImage(const uint8_t* data, size_t size) {
  constexpr size_t kRecord = 2880;
  if (!data || size == 0 || size > ImageMemoryBudget()) return {};
  // cfitsio reads whole records: a copy padded with zeros (FITS's own padding) to the
  // next record keeps every read inside the buffer.
  std::vector<uint8_t> copy;
  try {
    copy.assign(data, data + size);
    copy.resize((size + kRecord - 1) / kRecord * kRecord, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  void* buffer = copy.data();
  size_t bufferSize = copy.size();
  int status = 0;
  fitsfile* f = nullptr;
  if (fits_open_memfile(&f, "fits", READONLY, &buffer, &bufferSize, 0, nullptr, &status)) return {};
  const auto inflated = [&copy]() -> Dib {
    const int fd = ::memfd_create("kestrix-fits-source", MFD_CLOEXEC);
    if (fd < 0) return {};
    Dib dib = WriteAll(fd, copy.data(), copy.size()) ? ReadInflated(fd) : Dib();
    ::close(fd);
    return dib;
  };
  return ReadOpened(
      f, copy.size(),
      [&copy](uint64_t offset, uint8_t* out, size_t n) {
        if (offset > copy.size() || n > copy.size() - offset) return false;
        std::memcpy(out, copy.data() + offset, n);
        return true;
      },
      inflated);
}

namespace {

// One plane of samples of `bits` significant bits (up to 8: one byte each) written as a
// grey or mosaic image; `row(i, to)` puts FITS row i (the top of the picture first) into
// `to`, or answers false to give up: the file is then removed and kFitsStopped returned.
// `pattern`: the mosaic pattern of the first FITS row, when there is one.
template <class Row>
int SavePlane(const std::string& path, size_t w, size_t h, int bits, std::optional<BayerPattern> pattern,
              const FitsSaveOptions& options, const FitsMetadata* metadata, Row row) {
  const bool wide = bits > 8;
  const size_t rowBytes = w * (wide ? 2 : 1);
  const bool stretch = options.stretch != 0 && bits >= 9 && bits <= 15;
  AtomicFitsFile out(path);
  long axes[2] = {long(w), long(h)};
  if (int rc = out.Create(wide ? USHORT_IMG : BYTE_IMG, 2, axes, options.compression)) return rc;
  const auto fill = [&](size_t first, size_t count, size_t, uint8_t* to) {
    for (size_t i = 0; i < count; ++i, to += rowBytes) {
      if (!row(first + i, to)) return false;
      if (!stretch) continue;
      for (size_t x = 0; x < w; ++x) {
        uint16_t v;
        std::memcpy(&v, to + 2 * x, 2);
        v = uint16_t(v << (16 - bits));
        std::memcpy(to + 2 * x, &v, 2);
      }
    }
    return true;
  };
  int status = WriteBlocks(out.get(), w, h, 1, wide ? 2 : 1, options.compression != 0, fill);
  if (status == kFitsStopped) {
    out.Abandon();
    return status;
  }
  if (status) return out.Commit(status);
  WriteRowOrder(out.get(), status);
  if (metadata) WriteFitsMetadataKeys(out.get(), *metadata);
  if (pattern) {
    char value[5] = {};
    std::memcpy(value, pattern->cells, 4);
    unsigned zero = 0;
    fits_write_key(out.get(), TSTRING, "COLORTYP", value, "Bayer mosaic", &status);
    fits_write_key(out.get(), TSTRING, "BAYERPAT", value, "Bayer pattern", &status);
    fits_write_key(out.get(), TUINT, "BAYOFFX", &zero, "Bayer offset X", &status);
    fits_write_key(out.get(), TUINT, "BAYOFFY", &zero, "Bayer offset Y", &status);
  }
  if (bits >= 9 && bits <= 15 && !stretch) {
    unsigned depth = unsigned(bits);
    fits_write_key(out.get(), TUINT, "BITDEPTH", &depth, "Bit Depth", &status);
  }
  return out.Commit(status);
}

}  // namespace

int SaveFitsBayer(const std::string& path, const BITMAPINFOHEADER& frame, const FitsSaveOptions& options,
                  const FitsMetadata* metadata) {
  const int bits = frame.biBitCount;
  if (frame.biWidth <= 0 || frame.biHeight <= 0 || bits < 1 || bits > 16) return BAD_DIMEN;
  const size_t w = size_t(frame.biWidth), h = size_t(frame.biHeight);
  const auto* src = reinterpret_cast<const uint8_t*>(&frame) + 40;
  const size_t rowBytes = w * (bits > 8 ? 2 : 1);
  // Raw frames come from the camera top row first, as the file stores them (ROWORDER
  // says so): FITS row i is memory row i, and the code names the first row's pattern.
  const std::optional<BayerPattern> pattern = PatternOfDemosaicCode(frame.biCompression);
  return SavePlane(path, w, h, bits, pattern, options, metadata,
                   [&](size_t i, uint8_t* to) {
                     std::memcpy(to, src + i * rowBytes, rowBytes);
                     return true;
                   });
}

int32_t SaveFitsImage(const std::string& path, const Dib& dib, const FitsSaveOptions& options, bool greyCheck,
                      const FitsMetadata* metadata) {
  if (!dib) return kFitsNotImplemented;
  const int bc = dib.bitCount();
  const bool deep = DibIsDeep(dib);
  bool greyRamp = false;
  if (bc == 8) {
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib.data() + dib.header().biSize);
    greyRamp = true;
    for (int i = 0; i < 256 && greyRamp; ++i) {
      greyRamp = table[i].rgbBlue == i && table[i].rgbGreen == i && table[i].rgbRed == i;
    }
  }
  if (!(deep || bc == 24 || greyRamp)) return kFitsNotImplemented;

  const size_t w = dib.width(), h = dib.height();
  const size_t stride = dib_layout::Stride(int32_t(w), uint16_t(bc));
  const uint8_t* bits = DibGetBits(dib);
  if (greyCheck && bc % 3 == 0) {
    // Equal channels: one plane of the first channel, as a grey raw frame is written.
    // Each row is checked as it is taken, so the picture is read once: the first row
    // whose channels differ ends the grey file, and the picture is written in colour.
    // The top row is checked before the file is made, which settles most colour
    // pictures at once.
    const size_t sampleSize = deep ? 2 : 1;
    const auto greyRow = [&](size_t i, uint8_t* to) {
      const uint8_t* from = bits + (h - 1 - i) * stride;
      if (!PixelsAreGrey(from, w, sampleSize)) return false;
      TakeChannelRow(to, from, w, sampleSize, 0);
      return true;
    };
    std::vector<uint8_t> top(w * sampleSize);
    if (greyRow(0, top.data())) {
      const int rc = SavePlane(path, w, h, deep ? bc / 3 : 8, std::nullopt, options, metadata, greyRow);
      if (rc != kFitsStopped) return rc;
    }
  }

  const int planes = bc == 8 ? 1 : 3;
  const size_t sampleSize = deep ? 2 : 1;
  AtomicFitsFile out(path);
  long axes[3] = {long(w), long(h), 3};
  if (int rc = out.Create(deep ? USHORT_IMG : BYTE_IMG, planes == 1 ? 2 : 3, axes, options.compression)) return rc;
  // FITS row i is the Dib's stored row h-1-i; planes red, green, blue.
  const auto fill = [&](size_t row, size_t count, size_t plane, uint8_t* to) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* from = bits + (h - 1 - row - i) * stride;
      if (planes == 1) {
        std::memcpy(to + i * w, from, w);
        continue;
      }
      TakeChannelRow(to + i * w * sampleSize, from, w, sampleSize, 2 - plane);
    }
    return true;
  };
  int status = WriteBlocks(out.get(), w, h, size_t(planes), sampleSize,
                           options.compression != 0, fill);
  if (status) return out.Commit(status);
  WriteRowOrder(out.get(), status);
  if (bc > 8) {
    char rgb[] = "RGB";
    fits_write_key(out.get(), TSTRING, "COLORTYP", rgb, "Color type", &status);
  }
  if (deep) {
    unsigned depth = unsigned(bc / 3);
    fits_write_key(out.get(), TUINT, "BITDEPTH", &depth, "Bit Depth", &status);
  }
  if (metadata) WriteFitsMetadataKeys(out.get(), *metadata);
  return out.Commit(status);
}

}  // namespace kestrix
