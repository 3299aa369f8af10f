// kestrix-fits-inflate: decompresses the tile-compressed image in the first extension of
// the FITS file on descriptor 3 and writes it as a plain FITS file to descriptor 4.
//   kestrix-fits-inflate <most bytes of samples> <CPU seconds>
// The viewer runs it for files from outside (fits_inflate.h): whatever cfitsio does with
// a hostile file happens here. Exit status 0 only when the whole file was written.
#include "imaging/fits_inflate_filter.h"
#include "imaging/write_all.h"

#include <fitsio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

enum Exit { kWritten = 0, kUsage = 64, kNotCompressed = 2, kUnread = 3, kTooLarge = 4, kFailed = 5 };

// The file to read is descriptor 3, the file to write descriptor 4 (fits_inflate.cpp).
constexpr char kSourcePath[] = "/proc/self/fd/3";
constexpr int kTargetFd = 4;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool Number(const char* text, uint64_t& out) {
  const char* end = text + std::strlen(text);
  const auto [at, error] = std::from_chars(text, end, out);
  return error == std::errc() && at == end && at != text;
}

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  setrlimit(resource, &limit);
}

struct FitsCloser {
  void operator()(fitsfile* f) const {
    int status = 0;
    fits_close_file(f, &status);
  }
};

}  // namespace

// Sanitizer builds: the helper's reports go to /dev/null (fits_inflate.cpp), so a file
// that stops it need not wait for its stack to be symbolized.
extern "C" const char* __asan_default_options() { return "symbolize=0"; }

namespace {

int Inflate(int argc, char** argv) {
  uint64_t budget = 0, cpuSeconds = 0;
  if (argc != 3 || !Number(argv[1], budget) || !Number(argv[2], cpuSeconds) || cpuSeconds == 0) return kUsage;
  // Gone with the viewer; never more privileges than the viewer's (a set-id program it
  // might be led to start gains none); no core file per hostile file; a decoder that
  // loops is stopped.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return kFailed;
  Limit(RLIMIT_CORE, 0);
  Limit(RLIMIT_CPU, rlim_t(cpuSeconds));
  // cfitsio sizes buffers from header values: beyond the image and its compressed copy
  // an allocation fails instead of taking the machine's memory. (A sanitizer reserves
  // far more address space than it uses, so its builds rely on its own allocation cap.)
  if (!kSanitized) Limit(RLIMIT_AS, rlim_t(3 * budget + (uint64_t(1) << 30)));

  int status = 0;
  fitsfile* raw = nullptr;
  if (fits_open_diskfile(&raw, kSourcePath, READONLY, &status)) return kUnread;
  const std::unique_ptr<fitsfile, FitsCloser> in(raw);
  // From here on only the open descriptors and memory: the header and the tiles are
  // read under the filter.
  if (!kestrix::RestrictToInflaterCalls()) return kFailed;
  int type = 0;
  if (fits_movabs_hdu(in.get(), 2, &type, &status)) return kNotCompressed;  // cfitsio calls it an image
  if (!fits_is_compressed_image(in.get(), &status)) return kNotCompressed;
  int bitpix = 0, naxis = 0;
  long axes[3] = {0, 0, 0};
  if (fits_get_img_param(in.get(), 3, &bitpix, &naxis, axes, &status)) return kUnread;
  if ((bitpix != BYTE_IMG && bitpix != SHORT_IMG) || naxis < 2 || naxis > 3) return kUnread;
  uint64_t bytes = uint64_t(bitpix / 8);
  for (int i = 0; i < naxis; ++i) {
    if (axes[i] <= 0 || uint64_t(axes[i]) > budget) return kTooLarge;
    bytes *= uint64_t(axes[i]);
    if (bytes > budget) return kTooLarge;
  }

  void* buffer = nullptr;
  size_t size = 0;
  fitsfile* out = nullptr;
  if (fits_create_memfile(&out, &buffer, &size, 0, realloc, &status)) return kFailed;
  LONGLONG head = 0, data = 0, end = 0;
  fits_img_decompress(in.get(), out, &status);
  fits_get_hduaddrll(out, &head, &data, &end, &status);
  int closed = 0;
  fits_close_file(out, &closed);
  const std::unique_ptr<void, decltype(&free)> owned(buffer, &free);
  if (status != 0 || closed != 0 || end <= 0 || uint64_t(end) > size) return kFailed;
  if (!kestrix::WriteAll(kTargetFd, static_cast<const uint8_t*>(buffer), size_t(end))) return kFailed;
  return kWritten;
}

}  // namespace

// Ends without the exit handlers: a sanitizer's leak check there would stop the
// process's threads through calls the filter refuses. Everything is closed by then.
int main(int argc, char** argv) { ::_exit(Inflate(argc, argv)); }
