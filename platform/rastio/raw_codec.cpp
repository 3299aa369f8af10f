/*
 * Converts between bitmaps in memory and DNG or camera raw files. Both writers check or convert
 * their input, set the common tags through SetDngBase, add colour and white level tags, then write
 * row by row into a MemoryTiff whose Finish gives the bytes. One keeps a sensor's samples
 * untouched, the other stores finished RGB at 16 bits. The reader lets LibRaw develop a file into
 * linear 16-bit samples and turns them into a bitmap. Errors go through Fail, and the code after
 * each call relies on it not returning.
 */
#include "rastio/raw_codec.h"

#include "rastio/dib_mat.h"
#include "rastio/memory_tiff.h"

#include <libraw/libraw.h>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

namespace rastio {

namespace {
constexpr uint16_t kPhotometricLinearRaw = 34892;  // DNG: demosaiced samples
constexpr uint16_t kPhotometricCfa = 32803;        // DNG: one sample a pixel through a colour filter

// The first character lands in the lowest byte, so "RGGB" becomes 0x42474752. The array type
// admits only literals of four characters plus the terminator.
constexpr uint32_t FourCc(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}
constexpr uint32_t kMono = FourCc("YYYY");

// The tags every DNG of ours carries: one uncompressed image of `samples` samples a
// pixel, top row first.
void SetDngBase(TIFF* t, uint32_t width, uint32_t height, int bits, int samples, uint16_t photometric,
                const char* model) {
  const uint8_t dngVersion[4] = {1, 4, 0, 0};
  const uint8_t backwardVersion[4] = {1, 1, 0, 0};
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_MAKE, "Kestrix");
  TIFFSetField(t, TIFFTAG_DNGVERSION, dngVersion);
  TIFFSetField(t, TIFFTAG_DNGBACKWARDVERSION, backwardVersion);
  TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, model);
}

// Camera space is linear sRGB: the XYZ (D65) to sRGB matrix, white neutral.
void SetSrgbCameraSpace(TIFF* t) {
  const float colorMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
  const float neutral[3] = {1, 1, 1};
  TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
  TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
  TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
}

bool IsBayer(uint32_t code) {
  for (uint32_t c : {FourCc("RGGB"), FourCc("GRBG"), FourCc("GBRG"), FourCc("BGGR")})
    if (code == c) return true;
  return false;
}
}  // namespace

// A header longer than BITMAPINFOHEADER passes, because the samples are looked for at biSize. A
// negative height passes too; only zero is refused.
bool IsRawFrame(const BITMAPINFOHEADER* dib) {
  return dib != nullptr && dib->biSize >= sizeof(BITMAPINFOHEADER) && (IsBayer(dib->biCompression) || dib->biCompression == kMono) && dib->biBitCount >= 8 &&
         dib->biBitCount <= 16 && dib->biWidth > 0 && dib->biHeight != 0;
}

Bytes WriteRawFrameDng(const BITMAPINFOHEADER* raw) {
  if (!IsRawFrame(raw)) Fail("The raw frame has no Bayer or monochrome layout of 8 to 16 bits.");
  // The sign of the height is dropped and does not change the row order: 30 and -30 both mean 30
  // rows, top row first.
  const uint32_t width = uint32_t(raw->biWidth), height = uint32_t(raw->biHeight < 0 ? -raw->biHeight : raw->biHeight);
  CheckPictureSize(width, height);
  const bool deep = raw->biBitCount > 8;
  // Rows are packed with no padding to four bytes, unlike ordinary bitmap rows: 41 samples at 12
  // bits take 82 bytes.
  const size_t row = size_t(width) * (deep ? 2 : 1);
  const auto* samples = reinterpret_cast<const uint8_t*>(raw) + raw->biSize;
  const bool mono = raw->biCompression == kMono;

  auto m = MemoryTiff::OpenForWriting();
  TIFF* t = m->tiff();
  // Samples are not stretched to fill their 8 or 16 bits, so readers need this to know the range:
  // 12 bits give 4095, 16 bits give 65535.
  const uint32_t white = (1u << raw->biBitCount) - 1u;
  SetDngBase(t, width, height, deep ? 16 : 8, 1, mono ? kPhotometricLinearRaw : kPhotometricCfa,
             mono ? "Kestrix raw monochrome" : "Kestrix raw");
  if (!mono) {
    // The camera names the 2 x 2 cell column by column; DNG's pattern goes row by row
    // (0 red, 1 green, 2 blue).
    const char* code = reinterpret_cast<const char*>(&raw->biCompression);
    const auto colour = [](char c) -> uint8_t { return c == 'R' ? 0 : c == 'G' ? 1 : 2; };
    // Swapping the middle two letters turns columns into rows: "GRBG" has G over R in its first
    // column and B over G in its second, so the rows are G B, R G and the pattern is 1, 2, 0, 1.
    const uint8_t pattern[4] = {colour(code[0]), colour(code[2]), colour(code[1]), colour(code[3])};
    const uint16_t dimensions[2] = {2, 2};
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dimensions);
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, pattern);
    SetSrgbCameraSpace(t);
  }
  TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
  // Must follow SetDngBase, since libtiff works out the default strip from the width, bits and
  // samples already set.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  std::vector<uint8_t> line(row);
  for (uint32_t y = 0; y < height; ++y) {
    // The samples are little-endian; libtiff writes the machine's order, which it records.
    const uint8_t* in = samples + size_t(y) * row;
    if (deep) {
      for (size_t x = 0; x < width; ++x) {
        // Built from the two bytes, so the value is right on any machine: 0x34, 0x12 gives 0x1234.
        const uint16_t v = uint16_t(in[2 * x] | in[2 * x + 1] << 8);
        std::memcpy(line.data() + 2 * x, &v, 2);
      }
    } else {
      std::memcpy(line.data(), in, row);
    }
    if (TIFFWriteScanline(t, line.data(), y, 0) < 0) Fail("The DNG frame could not be encoded: " + m->lastError());
  }
  return m->Finish();
}

DibPtr ReadWithLibRaw(ByteView file) {
  // Per call: LibRaw objects are not shared between threads.
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  auto& params = raw->imgdata.params;
  params.output_bps = 16;
  params.gamm[0] = params.gamm[1] = 1.0;  // linear: the samples come back as stored
  // Automatic brightening would scale the samples by the picture's content.
  params.no_auto_bright = 1;
  params.use_camera_wb = 1;
  params.output_color = 1;
  auto check = [](int rc, const char* step) {
    if (rc != LIBRAW_SUCCESS) Fail(std::string("The raw file could not be ") + step + ": " + libraw_strerror(rc) + ".");
  };
  check(raw->open_buffer(const_cast<uint8_t*>(file.data()), file.size()), "read");
  // Sits between open_buffer, which fills in the sizes, and unpack, which allocates memory for
  // them.
  CheckPictureSize(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height);
  check(raw->unpack(), "unpacked");
  check(raw->dcraw_process(), "developed");
  int rc = LIBRAW_SUCCESS;
  libraw_processed_image_t* img = raw->dcraw_make_mem_image(&rc);
  check(rc, "developed");
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> holder(img, LibRaw::dcraw_clear_mem);
  if (img == nullptr || img->type != LIBRAW_IMAGE_BITMAP || img->bits != 16 || (img->colors != 3 && img->colors != 1)) {
    Fail("The raw file gave a picture of a form that cannot be shown.");
  }
  // For example, 40 x 30 pixels of 3 colours need 7200 bytes. Checked before the Mat below is laid
  // over the data, as that Mat knows nothing of the buffer's real length.
  const uint64_t need = uint64_t(img->width) * img->height * img->colors * 2;
  if (need > img->data_size) Fail("The raw file gave an incomplete picture.");
  // Borrows the memory owned by `holder` without copying it; cvtColor then writes the result into
  // `bgr`, which has its own.
  const cv::Mat samples(img->height, img->width, CV_16UC(img->colors), img->data);
  cv::Mat bgr;
  cv::cvtColor(samples, bgr, img->colors == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_GRAY2BGR);
  return FromDecodedPicture(bgr, 16);
}

Bytes WriteLinearDng(const BITMAPINFOHEADER* dib) {
  EncodePicture pic = ToEncodePicture(dib);
  cv::Mat rgb;
  // Grey is repeated into three equal channels, because the tags below promise 3 samples a pixel.
  if (pic.mat.channels() == 1) {
    cv::cvtColor(pic.mat, rgb, cv::COLOR_GRAY2RGB);
  } else {
    cv::cvtColor(pic.mat, rgb, cv::COLOR_BGR2RGB);
  }
  // 257 maps the 8-bit range exactly onto 16 bits: 0 stays 0, 128 becomes 32896 and 255 becomes
  // 65535, the white level written below.
  if (rgb.depth() == CV_8U) rgb.convertTo(rgb, CV_16U, 257.0);

  auto m = MemoryTiff::OpenForWriting();
  TIFF* t = m->tiff();
  const uint32_t white[3] = {65535, 65535, 65535};
  SetDngBase(t, uint32_t(rgb.cols), uint32_t(rgb.rows), 16, 3, kPhotometricLinearRaw, "Kestrix linear");
  SetSrgbCameraSpace(t);
  // One white level for each of the three samples, unlike the single one of a raw frame.
  TIFFSetField(t, TIFFTAG_WHITELEVEL, 3, white);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  for (int y = 0; y < rgb.rows; ++y) {
    if (TIFFWriteScanline(t, rgb.ptr(y), uint32_t(y), 0) < 0) Fail("The DNG picture could not be encoded: " + m->lastError());
  }
  return m->Finish();
}

}  // namespace rastio
