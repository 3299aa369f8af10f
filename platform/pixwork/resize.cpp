#include "pixwork/pixwork.h"

namespace {

// Where the rows of a packed bitmap start and how far apart they lie; stride 0 for a
// header the resize cannot lay out (the strided resize refuses it then).
struct WholePicture {
  int64_t stride = 0;
  uint8_t* pixels = nullptr;
};

WholePicture WholePictureOf(const BITMAPINFOHEADER* h) {
  if (h == nullptr) return {};
  const int64_t height = h->biHeight < 0 ? -int64_t(h->biHeight) : int64_t(h->biHeight);
  const dib_layout::Layout l = dib_layout::LayoutOf(h->biSize, h->biWidth, height, h->biBitCount);
  if (!l.valid || h->biCompression != BI_RGB) return {};
  auto* block = reinterpret_cast<uint8_t*>(const_cast<BITMAPINFOHEADER*>(h));
  return {int64_t(l.stride), block + l.pixelOffset};
}

}  // namespace

int pixwork_resizeV1(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* target, int mode) {
  const WholePicture in = WholePictureOf(source);
  const WholePicture out = WholePictureOf(target);
  if (in.pixels == nullptr || out.pixels == nullptr) return -1;
  return pixwork_resizeV2(source, in.stride, in.pixels, target, 0, out.pixels, mode);
}
