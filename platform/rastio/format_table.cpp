// The formats Rastio knows, as data: one record per format number and one row per
// extension.
#include "rastio/rastio.h"
#include "win/text.h"

#include <array>
#include <string_view>

namespace {

// Answers format questions from two constant tables. Rastio_GetExtFmt walks the extension table to
// turn a path into a format number, and Rastio_GetFmtInfo walks the format table to turn that
// number into its record. Neither walk has a count to go by, so the closing entry of each table
// must stay last: a row placed after it would not be found.
constexpr RASTIO_FMTINFO kFormats[] = {
    {RASTIO_FMT_BMP, "bmp", "Windows bitmap", "BMP", 128, 0},
    {RASTIO_FMT_JPEG, "jpg", "JPEG image (lossy, small files)", "JPEG", 255, RASTIO_FMTF_MEASUREMENT},
    {RASTIO_FMT_PNG, "png", "Portable Network Graphics (lossless, 8 or 16 bits)", "PNG", 254, RASTIO_FMTF_MEASUREMENT},
    {RASTIO_FMT_TIFF, "tif", "Tagged Image File Format (lossless, 8 or 16 bits)", "TIFF", 253, RASTIO_FMTF_MEASUREMENT},
    {RASTIO_FMT_WEBP, "webp", "WebP image (lossy or lossless)", "WebP", 129, 0},
    {RASTIO_FMT_DNG, "dng", "Digital Negative (linear 16-bit raw)", "DNG", 0, 0},
    {RASTIO_FMT_TFT, "tft", "Picture with measurements", "TFT", 0, RASTIO_FMTF_MEASUREMENT},
    {RASTIO_FMT_CAMERA_RAW, "cr2", "Camera raw file (open only)", "Camera RAW", 0, 0},
    {RASTIO_FMT_NONE, nullptr, nullptr, nullptr, 0, 0},
};

// Several extensions may share a number, but the lookup takes the first match, so a repeated
// extension would give its earlier row. The null name ends the walk.
constexpr RASTIO_EXTFMT kExtensions[] = {
    {"bmp", RASTIO_FMT_BMP},         {"dib", RASTIO_FMT_BMP},         {"jpg", RASTIO_FMT_JPEG},
    {"jpeg", RASTIO_FMT_JPEG},       {"jpe", RASTIO_FMT_JPEG},        {"jfif", RASTIO_FMT_JPEG},
    {"png", RASTIO_FMT_PNG},         {"tif", RASTIO_FMT_TIFF},        {"tiff", RASTIO_FMT_TIFF},
    {"webp", RASTIO_FMT_WEBP},       {"dng", RASTIO_FMT_DNG},         {"tft", RASTIO_FMT_TFT},
    {"cr2", RASTIO_FMT_CAMERA_RAW},  {"cr3", RASTIO_FMT_CAMERA_RAW},  {"crw", RASTIO_FMT_CAMERA_RAW},
    {"nef", RASTIO_FMT_CAMERA_RAW},  {"nrw", RASTIO_FMT_CAMERA_RAW},  {"arw", RASTIO_FMT_CAMERA_RAW},
    {"srf", RASTIO_FMT_CAMERA_RAW},  {"sr2", RASTIO_FMT_CAMERA_RAW},  {"orf", RASTIO_FMT_CAMERA_RAW},
    {"rw2", RASTIO_FMT_CAMERA_RAW},  {"raf", RASTIO_FMT_CAMERA_RAW},  {"pef", RASTIO_FMT_CAMERA_RAW},
    {"srw", RASTIO_FMT_CAMERA_RAW},  {"3fr", RASTIO_FMT_CAMERA_RAW},  {"erf", RASTIO_FMT_CAMERA_RAW},
    {"kdc", RASTIO_FMT_CAMERA_RAW},  {"dcr", RASTIO_FMT_CAMERA_RAW},  {"mrw", RASTIO_FMT_CAMERA_RAW},
    {"x3f", RASTIO_FMT_CAMERA_RAW},  {"iiq", RASTIO_FMT_CAMERA_RAW},  {"rwl", RASTIO_FMT_CAMERA_RAW},
    {nullptr, 0},
};

}  // namespace

const RASTIO_EXTFMT* Rastio_ExtFmt() { return kExtensions; }

uint32_t Rastio_GetExtFmt(const char* pathOrExtension) {
  if (pathOrExtension == nullptr) return RASTIO_FMT_NONE;
  std::string_view s(pathOrExtension);
  const size_t slash = s.find_last_of('/');
  // The folders go first, so a dot in a folder name is not taken for the extension's: "/a.png/raw"
  // leaves "raw", which matches no row.
  if (slash != std::string_view::npos) s.remove_prefix(slash + 1);
  const size_t dot = s.find_last_of('.');
  // Without a dot the whole name is compared, which lets a bare "jpg" work. "shot.tar.PNG" leaves
  // "PNG".
  if (dot != std::string_view::npos) s.remove_prefix(dot + 1);
  for (const RASTIO_EXTFMT* e = kExtensions; e->extension != nullptr; ++e) {
    if (win::EqualsIgnoreAsciiCase(s, e->extension)) return e->format;
  }
  return RASTIO_FMT_NONE;
}

// RASTIO_FMT_NONE gives null, not the closing record, as the loop tests for the end before it
// compares. The result points into the static table and must not be freed.
const RASTIO_FMTINFO* Rastio_GetFmtInfo(uint32_t format) {
  for (const RASTIO_FMTINFO* f = kFormats; f->format != RASTIO_FMT_NONE; ++f) {
    if (f->format == format) return f;
  }
  return nullptr;
}

const RASTIO_FMTINFO* Rastio_FmtInfo() { return kFormats; }
