#include "rastio/raw_codec.h"

#include "rastio/dib_mat.h"
#include "rastio/memory_tiff.h"

#include <libraw/libraw.h>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace rastio {

namespace {
constexpr uint16_t kPhotometricLinearRaw = 34892;  // DNG: demosaiced samples
}

DibPtr ReadWithLibRaw(ByteView file) {
  // Per call: LibRaw objects are not shared between threads.
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  auto& params = raw->imgdata.params;
  params.output_bps = 16;
  params.gamm[0] = params.gamm[1] = 1.0;  // linear: the samples come back as stored
  params.no_auto_bright = 1;
  params.use_camera_wb = 1;
  params.output_color = 1;
  auto check = [](int rc, const char* step) {
    if (rc != LIBRAW_SUCCESS) Fail(std::string("The raw file could not be ") + step + ": " + libraw_strerror(rc) + ".");
  };
  check(raw->open_buffer(const_cast<uint8_t*>(file.data()), file.size()), "read");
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
  const uint64_t need = uint64_t(img->width) * img->height * img->colors * 2;
  if (need > img->data_size) Fail("The raw file gave an incomplete picture.");
  const cv::Mat samples(img->height, img->width, CV_16UC(img->colors), img->data);
  cv::Mat bgr;
  cv::cvtColor(samples, bgr, img->colors == 3 ? cv::COLOR_RGB2BGR : cv::COLOR_GRAY2BGR);
  return FromDecodedPicture(bgr, 16);
}

Bytes WriteLinearDng(const BITMAPINFOHEADER* dib) {
  EncodePicture pic = ToEncodePicture(dib);
  cv::Mat rgb;
  if (pic.mat.channels() == 1) {
    cv::cvtColor(pic.mat, rgb, cv::COLOR_GRAY2RGB);
  } else {
    cv::cvtColor(pic.mat, rgb, cv::COLOR_BGR2RGB);
  }
  if (rgb.depth() == CV_8U) rgb.convertTo(rgb, CV_16U, 257.0);

  auto m = MemoryTiff::OpenForWriting();
  TIFF* t = m->tiff();
  const uint8_t dngVersion[4] = {1, 4, 0, 0};
  const uint8_t backwardVersion[4] = {1, 1, 0, 0};
  // Camera space is linear sRGB: the XYZ (D65) to sRGB matrix.
  const float colorMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
  const float neutral[3] = {1, 1, 1};
  const uint32_t white[3] = {65535, 65535, 65535};
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.cols));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(rgb.rows));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, kPhotometricLinearRaw);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_MAKE, "Kestrix");
  TIFFSetField(t, TIFFTAG_DNGVERSION, dngVersion);
  TIFFSetField(t, TIFFTAG_DNGBACKWARDVERSION, backwardVersion);
  TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Kestrix linear");
  TIFFSetField(t, TIFFTAG_COLORMATRIX1, 9, colorMatrix);
  TIFFSetField(t, TIFFTAG_CALIBRATIONILLUMINANT1, 21);  // D65
  TIFFSetField(t, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
  TIFFSetField(t, TIFFTAG_WHITELEVEL, 3, white);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  for (int y = 0; y < rgb.rows; ++y) {
    if (TIFFWriteScanline(t, rgb.ptr(y), uint32_t(y), 0) < 0) Fail("The DNG picture could not be encoded: " + m->lastError());
  }
  return m->Finish();
}

}  // namespace rastio
