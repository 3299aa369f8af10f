// Rastio: image files for the viewer. Pictures are packed bitmaps (dib_layout.h);
// metadata travels in an ImageInfo (image_info.h). Paths and texts are UTF-8.
//
// Every block Rastio returns (bitmap, measurement block, raw frame record) is one
// malloc block: release it with Rastio_Free (which is free), or adopt it. No function
// throws; failures answer null or 0 and, when an ImageInfo was given, leave an error
// text at its offset 1210. Open and save may run on several threads at once.
#pragma once

#include "rastio/dib_layout.h"
#include "rastio/image_info.h"

#include <cstddef>
#include <cstdint>

// Format numbers.
inline constexpr uint32_t RASTIO_FMT_NONE = 0;
inline constexpr uint32_t RASTIO_FMT_BMP = 1;
inline constexpr uint32_t RASTIO_FMT_JPEG = 2;
inline constexpr uint32_t RASTIO_FMT_PNG = 3;
inline constexpr uint32_t RASTIO_FMT_TIFF = 4;
inline constexpr uint32_t RASTIO_FMT_WEBP = 5;
inline constexpr uint32_t RASTIO_FMT_DNG = 6;
inline constexpr uint32_t RASTIO_FMT_TFT = 16;
inline constexpr uint32_t RASTIO_FMT_CAMERA_RAW = 17;

// Format flag: the format carries the measurement block.
inline constexpr uint32_t RASTIO_FMTF_MEASUREMENT = 0x200;

struct RASTIO_EXTFMT {
  const char* extension;  // without dot, lower case; null ends the table
  uint32_t format;
};

struct RASTIO_FMTINFO {
  uint32_t format;
  const char* extension;    // main extension, without dot
  const char* description;  // longer text, second column of the format list
  const char* displayName;  // short name, first column and save-dialog filters
  uint8_t saveRank;         // formats offered for saving stills have 128 or more
  uint32_t flags;           // RASTIO_FMTF_*
};

// Opens an image file. `info` may be null; when given, the caller zeroes it first
// (optionally setting the open option byte 10 and a non-zero measurementSize to ask
// for the file's measurement block). Answers a bitmap (bottom-up, full palette, deep
// forms for 16-bit files) or null with the error text in info.
BITMAPINFOHEADER* Rastio_Open(const char* path, ImageInfo* info);

// As Rastio_Open for an image held in memory.
BITMAPINFOHEADER* Rastio_OpenMemory(const void* data, size_t size, ImageInfo* info);

// Releases a block Rastio returned; null is a no-op.
void Rastio_Free(void* block);

// Saves `dib` to `path`, in the format named at offset 0 of `info` or, when that is 0
// (or info is null), by the path's extension. Writes the capture metadata and, for
// formats with RASTIO_FMTF_MEASUREMENT, the measurement block. The file is replaced
// atomically: a failed save leaves an existing file as it was. Non-zero on success.
int Rastio_Save(const char* path, const BITMAPINFOHEADER* dib, ImageInfo* info);

// {extension, format} of every extension Rastio knows, ended by a null extension.
const RASTIO_EXTFMT* Rastio_ExtFmt();

// Format number of a path or a bare extension (with or without dot), compared without
// case; 0 when unknown.
uint32_t Rastio_GetExtFmt(const char* pathOrExtension);

// The record of a format number, or null.
const RASTIO_FMTINFO* Rastio_GetFmtInfo(uint32_t format);

// Every format record, ended by one whose format number is 0.
const RASTIO_FMTINFO* Rastio_FmtInfo();

// Non-zero when Rastio_Save would write `dib` in the format named at offset 0 of
// `options` (a zeroed record; offset 56 holds the size of the measurement block to
// embed, which only formats with RASTIO_FMTF_MEASUREMENT keep). Nothing is encoded.
int Rastio_CanSave(const BITMAPINFOHEADER* dib, const ImageInfo* options);

// Non-zero when files of the format carry the capture metadata (exposure, dates,
// camera, texts) through a save and an open.
int Rastio_SupportExif(uint32_t format);

// Non-zero when every pixel of a 24-bit or deep bitmap has three equal samples;
// 0 for other forms.
int rastio_checkgreyscale(const BITMAPINFOHEADER* dib);

// A raw frame record of the picture's samples: a 40-byte header (width, height, bit
// count = significant bits: 8 from a 24-bit, bitCount / 3 from a deep bitmap) followed by
// width x height samples (bytes or 16-bit words) without row padding, rows in the
// bitmap's stored order. Null for other forms. Free with Rastio_Free.
BITMAPINFOHEADER* rastio_convertgreyscale(const BITMAPINFOHEADER* dib, int reserved);

// Largest picture, in pixels, a decoder accepts (default 2^31); fuzzing lowers it.
void rastio_set_pixel_limit(uint64_t pixels);
