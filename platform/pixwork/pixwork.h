// pixwork: the image-processing calls the viewer makes on packed bitmaps (see
// rastio/dib_layout.h for the layout). Plain functions, no exceptions escape.
#pragma once

#include "rastio/dib_layout.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Interpolation modes of pixwork_resizeV1, as the viewer's image-interpolation setting
// names them.
inline constexpr int PIXWORK_RESIZE_AUTO = -1;  // area when both sides shrink, else bicubic
inline constexpr int PIXWORK_RESIZE_NEAREST = 0;
inline constexpr int PIXWORK_RESIZE_BILINEAR = 1;
inline constexpr int PIXWORK_RESIZE_BICUBIC = 2;
inline constexpr int PIXWORK_RESIZE_AREA = 3;
inline constexpr int PIXWORK_RESIZE_LANCZOS = 4;

// Resamples the pixels of `source` into `target`. `target` is a block whose header
// already holds the width, height and bit count wanted, followed by room for
// stride x height bytes; the source and the target have the same form: 24, 32 or a deep
// form (30..48, both the same bit count). Answers 0 on success; a negative value, with
// the target untouched, for a null or malformed header, a palette or other refused form,
// different forms, or a mode outside -1..4. Deep results never exceed the form's largest
// sample; the padding bytes of the target rows are written 0. The result does not depend
// on whether the rows are stored bottom-up or top-down.
int pixwork_resizeV1(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* target, int mode);

// pixwork_resizeV1 for a rectangle S of a larger picture. `source` describes S (its
// width, height and bit count; a negative height says its rows run top-down), whose
// first stored row starts at `sourcePixels` and whose rows lie `sourceStride` bytes
// apart (the whole picture's stride, at least S's width x bytes per pixel). The target
// rows start at `targetPixels`, `targetStride` bytes apart: 0 takes the target header's
// bitmap stride and writes the padding bytes 0; any other value, at least the target's
// width x bytes per pixel, leaves the bytes between the rows as they are. Forms, modes
// and samplers are pixwork_resizeV1's, which calls this on the whole picture; rows map
// top to bottom whichever way each side stores them. Answers 0 on success; a negative
// value, with the target untouched, for a refused form or header, different forms, a
// stride below the row bytes, a mode outside -1..4, or source and target overlapping.
int pixwork_resizeV2(const BITMAPINFOHEADER* source, int64_t sourceStride, const void* sourcePixels,
                     const BITMAPINFOHEADER* target, int64_t targetStride, void* targetPixels, int mode);

// Demosaic modes of pixwork_demosaic.
inline constexpr int32_t PIXWORK_DEMOSAIC_BILINEAR = 0;
inline constexpr int32_t PIXWORK_DEMOSAIC_VNG = 1;         // 8-bit samples; deeper ones get bilinear
inline constexpr int32_t PIXWORK_DEMOSAIC_EDGE_AWARE = 2;

// Demosaics a raw frame of width x height samples, rows packed without padding in the
// order received: one byte per sample for bits 8, 16-bit samples with `bits`
// significant for bits 9..16. The destination receives rows in the same order, B G R,
// 8-bit samples for bits 8 and 16-bit samples clamped to 2^bits - 1 otherwise, each row
// padded with zeros to a multiple of 4 bytes (stride x height bytes in all). `code` is a
// four-character code whose letters name the 2 x 2 cells column by column ("GBRG" is
// G R over B G; "RGGB", "BGGR", "GRBG" likewise); "MONO" and "YYYY" copy the sample into
// the three channels. Answers 0, or E_INVALIDARG with nothing written for a null
// pointer, a side below 2 or above 65535, bits outside 8..16, another code, a mode
// outside 0..2 or a non-zero `reserved`.
int32_t pixwork_demosaic(const void* source, void* destination, int32_t width, int32_t height, int32_t bits,
                         uint32_t code, int32_t reserved, int32_t mode);

// One-step corrections of the image view, in place on a packed bitmap (rows bottom-up
// or top-down, B, G, R; "row 0" is the top row as displayed). Forms: 24 and 32 bits (the
// fourth byte kept), 8 bits with the identity grey palette, and the deep forms 30..48
// (results clamped to 2^(bits/3) - 1). Each answers 0, E_INVALIDARG (0x80070057) for
// another form or a broken header (sides 1..65535), or E_OUTOFMEMORY (0x8007000E); the
// picture changes only when the answer is 0.
//
// Adaptive Wiener filter per channel over a 5 x 5 window, borders mirrored without
// repeating the edge sample: with the window's mean m and variance v and the noise n,
// the channel's mean v, the result is m + max(v - n, 0) / max(v, n) x (x - m) (m where
// v = n = 0), rounded.
int32_t pxop_awf(BITMAPINFOHEADER* dib);
// x - L(x) with the 4-neighbour Laplacian L = up + down + left + right - 4x, borders
// mirrored as above, in integers, clamped.
int32_t pxop_laplaciansharp(BITMAPINFOHEADER* dib);
// Automatic multi-scale retinex on the intensity I = (R + G + B) / 3 (the sample of grey
// pictures): R = mean over sigma 15, 80, 250 of log(I + 1) - log(G_sigma * I + 1) (blurs
// above sigma 16 on an area-reduced copy, enlarged bilinearly), stretched linearly to
// 0..maximum between its 1 % and 99 % points; each pixel is multiplied by I' / I (I = 0
// gives I' in every channel), lowered where its largest channel would pass the maximum,
// so the hue stays. A picture without contrast (the two points coincide) is left as it
// is and the answer is 0.
int32_t pxop_amsr(BITMAPINFOHEADER* dib);
// Keeps the even rows (0, 2, ... from the top) and replaces each odd row by the rounded
// mean (a + b + 1) / 2 of the rows above and below; a last odd row copies the row above.
int32_t pxop_deinterlace(BITMAPINFOHEADER* dib);
// Contrast-preserving decolorization (OpenCV's decolor) of a 24-bit picture into a new
// 8-bit picture with the identity grey palette, the same size and pixels per metre,
// from the allocation function of pxop_init. Where that decolorization gives a single
// level although the luminance varies (smooth pictures without texture), the result is
// the luminance Y = (299 R + 587 G + 114 B + 500) / 1000. `code` receives 0 with a
// picture; E_INVALIDARG (another form, a broken header) or E_OUTOFMEMORY with null. A
// null `code` answers null.
BITMAPINFOHEADER* pxop_decolor(const BITMAPINFOHEADER* dib, int32_t* code);

// Switches of the processing library: OpenCL through OpenCV's OpenCL layer, and the IPP
// switch (Debian's OpenCV is built without IPP: pxop_get_ipp answers false and
// pxop_set_ipp changes nothing).
struct PXOP_OCLDEVICE {
  const char* name;        // device name; null ends the list
  const char* identifier;  // "platform/device", what pxop_opencl_set_device takes
};

// Whether an OpenCL device can be used (a driver is installed and offers a device).
bool pxop_has_opencl();
// Whether OpenCL is in use: available and switched on.
bool pxop_use_opencl();
void pxop_set_opencl(bool on);
// The OpenCL devices, ended by an entry with a null name; owned by the library and
// valid until the next call. Without a driver the list holds only the end entry.
const PXOP_OCLDEVICE* pxop_opencl_enum_device();
// Makes the device with this identifier the one OpenCL work uses on the calling
// thread; false when no device has it.
bool pxop_opencl_set_device(const char* identifier);

bool pxop_get_ipp();
void pxop_set_ipp(bool on);

// ---- Start-up, preview filters, reference frame, matcher, merging --------------------
// Status answers of the calls below: 0 done; E_OUTOFMEMORY (0x8007000E) no memory;
// E_INVALIDARG (0x80070057) for a refused form, a broken header (sides 1..65535) or a
// parameter outside its range. A filter changes the picture only when it answers 0.

// A frame-feed entry point: (engine, rows, width, height, bits per sample, 0), the
// arguments of a capture-engine frame hook.
using PixworkFrameFeed = void (*)(void* engine, void* rows, int32_t width, int32_t height, int32_t bits,
                                  int32_t reserved);

// The frame feeds the program keeps after start-up.
struct PixworkFeeds {
  PixworkFrameFeed stitchFeed = nullptr;  // live stitching
  PixworkFrameFeed edfFeed = nullptr;     // live focus stacking
};

using PixworkAllocate = void* (*)(size_t bytes);

// Stores the allocation function of every block pixwork hands back (it must be
// malloc-compatible: the program frees them with free; null means malloc), fills
// `feeds` (may be null) and sets OpenCV's worker-thread count: `threads` above 0, or
// the machine's count for 0.
void pxop_init(PixworkAllocate allocate, PixworkFeeds* feeds, int threads = 0);

// Preview filters, in place on a packed bitmap (rows bottom-up or top-down, B, G, R).
// Forms: "grey" is 8 bits with the identity grey palette; "deep" the forms 30..48,
// whose results stay within 0..2^(bits/3) - 1; 32-bit pictures keep their fourth byte.
//
// Non-local means: h and hColor above 0, template and search odd and positive.
// Grey (with h only) and 24 bits.
int32_t pxop_nlm(BITMAPINFOHEADER* dib, float h, float hColor, int templateSize, int searchSize);
// Block matching and 3-D filtering of grey pictures. Noise sigma 5 x strength levels
// (strength above 0, at most 20); block 2, 4, 8, 16 or 32; search the side of the
// search window, above block and at most 128.
int32_t pxop_bm3d(BITMAPINFOHEADER* dib, float strength, int block, int search);
// Bilateral filter: value 1..10 (sigma colour 10 x value levels of 255), space 1..100
// (sigma space / 4). Grey, 24, 32, deep.
int32_t pxop_bilateral(BITMAPINFOHEADER* dib, int value, int space);
// Contrast-limited adaptive equalisation, clip limit strength / 5 (1..200), 8 x 8
// tiles, on L of Lab for colour. Grey and 24 bits.
int32_t pxop_clahe(BITMAPINFOHEADER* dib, int strength);
// Unsharp mask: Gaussian sigma radius (1..5); samples whose difference from the blur
// reaches threshold (1..255, in levels of 255) move by amount / 10 (1..255) times it.
// Grey, 24, 32, deep.
int32_t pxop_unsharp_mask(BITMAPINFOHEADER* dib, int radius, int threshold, int amount);
// Local colour correction by non-linear masking; a 1..100, 51 the classic form and
// 100 nearly none. Grey and 24 bits.
int32_t pxop_llc(BITMAPINFOHEADER* dib, int a);
// Edge-preserving smoothing: flags 1 recursive, 2 normalised convolution; spatial
// 0..200; range 0..100 (sigma range / 100). 24 bits and deep.
int32_t pxop_edgepreservingsmooth(BITMAPINFOHEADER* dib, int flags, int spatial, int range);
// Detail enhancement, spatial 0..200, range 0..100 as above. 24 bits and deep.
int32_t pxop_detailenhance(BITMAPINFOHEADER* dib, int spatial, int range);

// Index of the frame with the largest luminance entropy (the lowest on ties); frames
// are 24-bit rows with the bitmap stride. -1 for no frames, a null pointer or a size
// below 1.
int pxop_entropy(const uint8_t* const* frames, int count, int width, int height);

// Aligns `frame` to `reference` in place (both 24-bit rows with the bitmap stride):
// 0 when aligned; -1, with the frame unchanged, when no plausible alignment was found;
// E_INVALIDARG for null pointers or sizes outside 1..65535; E_OUTOFMEMORY.
int32_t pxop_matcher(uint8_t* frame, const uint8_t* reference, int width, int height);

// Exposure fusion of `count` pictures of one size and form into a new block from the
// allocation function (null for fewer than two, a null entry, different sizes or
// forms, a broken header, or no memory). Grey stays grey, other palettes and 32 bits
// give 24 bits, deep forms stay deep; pixels per metre from the first picture.
BITMAPINFOHEADER* pxop_hdr(const BITMAPINFOHEADER* const* dibs, int count);

// Progress of pxop_stitch: (context, percentage 0..100), non-decreasing, 100 at the end.
using PixworkProgress = void (*)(void* context, int percent);

// Stitches the pictures into a new 24-bit block from the allocation function, or null
// (fewer than two pictures in the largest connected set, a refused picture, no memory,
// or a set cancel flag, which is read at every progress checkpoint).
// warpType 0..6: plane, cylindrical, spherical, fisheye, stereographic, mercator,
// transverse mercator; feature 0 ORB, 1 AKAZE; seamFinder 0 none, 1 Voronoi, 2 graph
// cut on colour, 3 on colour gradient; exposure 0 none, 1 gain, 2 blocks gain;
// bundleAdjust 0 ray, 1 reprojection; matchConfidence and confidenceThreshold in
// hundredths; blendStrength in percent of the blend width; matchStrength adds 40
// features per unit to 500; direction 0 horizontal, 1 vertical, 2 no wave correction.
// Runs on the CPU and switches OpenCL off for the calling thread.
BITMAPINFOHEADER* pxop_stitch(int warpType, int feature, int seamFinder, int exposure, int bundleAdjust,
                              int matchConfidence, int confidenceThreshold, int blendStrength,
                              int matchStrength, const BITMAPINFOHEADER* const* dibs, int count,
                              int direction, PixworkProgress progress, void* context,
                              const std::atomic<int>* cancel);
