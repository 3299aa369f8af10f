#include "rastio/jpeg_writer.h"

#include "rastio/cv_codec.h"
#include "rastio/dib_mat.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <algorithm>
#include <csetjmp>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace rastio {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps back to
// the setjmp in Compress, whose frame holds nothing that needs destroying on the way.
struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorManager*>(c->err);
  c->err->format_message(c, e->text);
  std::longjmp(e->jump, 1);
}

void Silent(j_common_ptr) {}

// The encoder's output goes into a byte vector, grown as libjpeg fills it.
struct Destination {
  jpeg_destination_mgr mgr;
  Bytes* out;
  size_t start;  // first size: about the file's, as every byte of it is zero-filled first
};

constexpr size_t kFirst = size_t(64) << 10, kGrowth = size_t(1) << 20;

void StartOutput(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->out->resize(std::max(d->start, kFirst));
  c->dest->next_output_byte = d->out->data();
  c->dest->free_in_buffer = d->out->size();
}

// Called when the whole vector is full.
boolean GrowOutput(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  const size_t used = d->out->size();
  bool grown = true;
  try {
    d->out->resize(used + std::max(used, kGrowth));
  } catch (...) {
    grown = false;
  }
  if (!grown) {
    c->err->msg_code = JERR_OUT_OF_MEMORY;
    c->err->error_exit(reinterpret_cast<j_common_ptr>(c));
  }
  c->dest->next_output_byte = d->out->data() + used;
  c->dest->free_in_buffer = d->out->size() - used;
  return TRUE;
}

void EndOutput(j_compress_ptr c) {
  auto* d = reinterpret_cast<Destination*>(c->dest);
  d->out->resize(d->out->size() - c->dest->free_in_buffer);
}

// False with the libjpeg text in `error` when the encoder fails.
bool Compress(const BITMAPINFOHEADER* dib, const dib_layout::Layout& l, bool grey, int quality, Bytes& out,
              std::string& error) {
  jpeg_compress_struct c{};
  ErrorManager err{};
  Destination dest{};
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.output_message = Silent;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&c);
    error = err.text;
    return false;
  }
  jpeg_create_compress(&c);
  dest.out = &out;
  dest.start = size_t(l.pixelBytes / 8);  // a photograph at quality 90 takes about a tenth
  dest.mgr.init_destination = StartOutput;
  dest.mgr.empty_output_buffer = GrowOutput;
  dest.mgr.term_destination = EndOutput;
  c.dest = &dest.mgr;
  const uint32_t width = uint32_t(dib->biWidth), height = uint32_t(dib->biHeight);
  c.image_width = width;
  c.image_height = height;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // Stored rows are bottom-up: the file's first row is the last one stored.
  const uint8_t* pixels = PixelsOf(dib, l);
  constexpr uint32_t kBatch = 16;
  JSAMPROW rows[kBatch];
  while (c.next_scanline < height) {
    const uint32_t first = c.next_scanline, n = std::min(kBatch, height - first);
    for (uint32_t i = 0; i < n; ++i) {
      rows[i] = const_cast<JSAMPROW>(pixels + uint64_t(height - 1 - (first + i)) * l.stride);
    }
    jpeg_write_scanlines(&c, rows, n);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

}  // namespace

Bytes WriteJpeg(const BITMAPINFOHEADER* dib, int quality) {
  const auto l = CheckedLayout(dib);
  const bool grey = dib->biBitCount == 8 && HasGreyRamp(dib);
  if (dib->biBitCount != 24 && !grey) return EncodeJpeg(ToEncodePicture(dib), quality);
  Bytes out = TakeOutputBuffer();
  std::string error;
  if (!Compress(dib, l, grey, std::clamp(quality, 1, 100), out, error)) {
    Fail("The picture could not be encoded as JPEG: " + error);
  }
  return out;
}

}  // namespace rastio
