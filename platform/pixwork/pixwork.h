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

// ---- Segmentation of the automatic counting ------------------------------------------
// A segmentation handle belongs to one image view and runs on the caller's thread; it
// owns no thread and shares nothing with other handles. It keeps a copy of the picture
// as it was at pxop_segm_init (the input, the source of every rendering), the global
// options, the region of interest, the split list, copies of the class records of the
// last full run, and that run's label map and objects; it never keeps a caller's
// pointer. Pictures: 24 bits and the deep forms 30..48 (samples 0..2^(bits/3) - 1).
// Every call that takes a picture wants the handle's own form and size (rows bottom-up
// or top-down) and writes only into it.
//
// Status answers: 0 done; E_INVALIDARG (0x80070057) for a null handle, a refused
// picture, a method outside 0..5, a cube count above 1,000,000, a cube count with a null
// address, a null record array for n > 0, or an unknown split id; E_OUTOFMEMORY
// (0x8007000E). On any failure the picture and the stored result are unchanged.
//
// Class membership of a pixel (channel values in the picture's sample range; every
// range is clamped to that range and a minimum above its maximum is taken in order):
//   0 RGB ranges: rmin <= R <= rmax, gmin <= G <= gmax, bmin <= B <= bmax.
//   1 HSV ranges: the same on V, S, H in the places of R, G, B: V = max(R, G, B),
//     S = (max - min) x maximum / max, H = hue in degrees x maximum / 360, rounded.
//   2 colour cubes: inside at least one cube with invert 0 and inside no cube with
//     invert 1, bounds inclusive (no cube with invert 0: no pixel).
//   4 Otsu dark / 5 Otsu bright: grey Y = (299 R + 587 G + 114 B + 500) / 1000 at or
//     below / above the Otsu threshold of the grey histogram inside the region.
//   3 watershed: the Otsu-bright pixels, touching objects split by a marker watershed on
//     the distance transform (markers: the h-maxima of the distance, h = 0.5).
// A disabled class takes no pixel but keeps its index. Classes claim pixels in list
// order: a pixel of an earlier class is not taken by a later one. Pixels of active
// split lines are background for every class.
//
// Scenes (option 0): 0 counting: objects are the 8-connected components of a class; 1
// particle analysis: the same, touching objects of every method split as in method 3;
// 2 area fractions: each enabled class with pixels is one region. Fill holes (option 2,
// non-zero): background components enclosed by an object join it (pixels of another
// object stay that object's). Clean borders (option 3, non-zero, scenes 0 and 1):
// objects touching the border of the picture or of the region of interest go. Limits:
// an object whose area or perimeter lies outside its [smallest, largest] pair goes
// (inclusive, a reversed pair taken in order, NaN meaning no limit on that side).
//
// Rendering (option 1, the outline style): 0 draws the 4-connected boundary pixels of
// each object (object pixels with a 4-neighbour outside the object) in the class
// colour; 1 blends each object pixel 1:1 with the class colour ((a + c + 1) / 2); 2
// shows the input. Scene 2 always blends its regions. Other pixels show the input.

// One class's record (the viewer fills it from its class list). The cube array is
// read during the call only.
struct SegmColorCube {  // one packed entry of the class's cube list
  int32_t rmin, rmax, gmin, gmax, bmin, bmax;
  int32_t invert;  // 0 include, 1 exclude
};
struct SegmClassParam {
  int32_t enable;  // 0: the class takes no pixel
  int32_t method;  // 0..5 as above
  int32_t rmin, rmax, gmin, gmax, bmin, bmax;
  int32_t cubeCount;
  int32_t reserved;
  const SegmColorCube* cubes;  // cubeCount entries, null when none
};
// The drawing colour (in the picture's sample range) and the limits of one class.
struct SegmClassLimits {
  int32_t blue, green, red;
  int32_t reserved0;
  double largestArea, smallestArea;
  double largestPerimeter, smallestPerimeter;
  uint32_t labelColour;  // COLORREF, for the view's labels
  int32_t reserved1;
};
// One object of a result. Centres and ids count rows from the top as displayed, with
// pixel (x, y) centred on (x, y). Ids are 1-based in the order of each object's first
// pixel (top row first, left to right).
struct SegmObject {
  int32_t id;
  int32_t classIndex;
  float centreX, centreY;
  float equivalentDiameter;  // sqrt(4 area / pi)
  float circularity;         // 4 pi area / perimeter^2, 0 for a perimeter of 0
  double meanIntensity;      // mean grey Y, in the sample range
  double area;               // pixels
  double perimeter;          // outer boundary through the boundary pixels' centres, steps 1 and sqrt(2)
};
// Scene 2 gives one record per region: id = class index + 1, perimeter 0.

static_assert(sizeof(SegmColorCube) == 28);
static_assert(sizeof(SegmClassParam) == 48 && offsetof(SegmClassParam, method) == 4 &&
              offsetof(SegmClassParam, rmin) == 8 && offsetof(SegmClassParam, bmax) == 28 &&
              offsetof(SegmClassParam, cubeCount) == 32 && offsetof(SegmClassParam, cubes) == 40);
static_assert(sizeof(SegmClassLimits) == 56 && offsetof(SegmClassLimits, green) == 4 &&
              offsetof(SegmClassLimits, red) == 8 && offsetof(SegmClassLimits, largestArea) == 16 &&
              offsetof(SegmClassLimits, smallestArea) == 24 && offsetof(SegmClassLimits, largestPerimeter) == 32 &&
              offsetof(SegmClassLimits, smallestPerimeter) == 40 && offsetof(SegmClassLimits, labelColour) == 48);
static_assert(sizeof(SegmObject) == 48 && offsetof(SegmObject, classIndex) == 4 &&
              offsetof(SegmObject, centreX) == 8 && offsetof(SegmObject, centreY) == 12 &&
              offsetof(SegmObject, equivalentDiameter) == 16 && offsetof(SegmObject, meanIntensity) == 24 &&
              offsetof(SegmObject, area) == 32 && offsetof(SegmObject, perimeter) == 40);

// A point of a split polyline or a line: x from the left, y from the bottom row.
struct PxopPoint {
  int32_t x, y;
};

// Starts a segmentation of `dib` with the options {scene 0..2, outline style 0..2, fill
// holes, clean borders} (values outside clamped; null: all 0). Null for a refused picture
// or no memory. pxop_segm_fini frees the handle; null is a no-op.
void* pxop_segm_init(const BITMAPINFOHEADER* dib, const int32_t options[4]);
void pxop_segm_fini(void* segm);

// Runs the n classes over the region of interest with the active splits, keeps the
// result and renders it into `dib`. n = 0 with null arrays gives an empty result.
int32_t pxop_segm_pro(void* segm, BITMAPINFOHEADER* dib, int32_t n, const SegmClassParam* params,
                      const SegmClassLimits* limits);
// A preview of one class alone, rendered; the stored result stays.
int32_t pxop_segm_render(void* segm, BITMAPINFOHEADER* dib, const SegmClassParam* param,
                         const SegmClassLimits* limits);
// Writes the input back into `dib`, byte for byte.
int32_t pxop_segm_inimg(void* segm, BITMAPINFOHEADER* dib);
// Renders the stored result again.
int32_t pxop_segm_outimg(void* segm, BITMAPINFOHEADER* dib);
// Drops the objects and records of class `classIndex` without running again (its pixels
// go to no other class); later classes' objects move down one index. Renders.
int32_t pxop_segm_del(void* segm, BITMAPINFOHEADER* dib, int32_t classIndex);
// The rounded mean over a window (0: 1 x 1, 1: 3 x 3, 2: 5 x 5) clipped to the picture
// of the input's R, G, B (`rgbForm` non-zero) or V, S, H at (x, y), y from the top row
// as displayed; -1 three times outside the picture.
int32_t pxop_segm_pos(void* segm, int32_t rgbForm, int32_t x, int32_t y, int32_t window, int32_t values[3]);
// Counts of the input's R, G, B (or V, S, H) inside the region: three blocks of
// maximum + 1 counts in that order (256 for 24 bits); `upper` gets each channel's
// highest level with a non-zero count (0 when none).
int32_t pxop_segm_histogram_rgb(void* segm, uint32_t* bins, int32_t upper[3]);
int32_t pxop_segm_histogram_hsv(void* segm, uint32_t* bins, int32_t upper[3]);
// The stored objects in id order in a block from the allocation function of pxop_init
// (the caller frees it with free; null and 0 when there are none); `totalArea` gets the
// pixel count of the region of interest. Answers the record count (0 for a null handle).
int32_t pxop_segm_result(void* segm, double* totalArea, SegmObject** objects);
// Takes the options (as pxop_segm_init), runs the stored classes again and renders.
int32_t pxop_segm_global(void* segm, BITMAPINFOHEADER* dib, int32_t scene, int32_t outlineStyle,
                         int32_t fillHoles, int32_t cleanBorders);
// The region of interest [x0, x1) x [y0, y1), y counted from the bottom row, clipped to
// the picture; (0, 0, 0, 0) or an empty clip is the whole picture. A changed region runs
// the stored classes again and renders, answering non-zero; an unchanged one answers 0.
int32_t pxop_segm_roi(void* segm, BITMAPINFOHEADER* dib, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Splits of the object-split pen. split_add appends a split with the caller's id (count
// 0: a start mark that cuts nothing) after dropping the inactive ones; the 4-connected
// line through the points (y from the bottom row) is background for every class.
// split_uid makes the splits up to and including `id` active and the later ones
// inactive (`size` is not used); split_del removes a split (start marks stay). Each runs
// the stored classes again and renders; an unknown id changes nothing.
int32_t pxop_segm_split_add(void* segm, BITMAPINFOHEADER* dib, const PxopPoint* points, int32_t count, int32_t id);
int32_t pxop_segm_split_uid(void* segm, BITMAPINFOHEADER* dib, int32_t id, int32_t size);
int32_t pxop_segm_split_del(void* segm, BITMAPINFOHEADER* dib, int32_t id);

// An 8-connected line of width 1 (width 0 or 1) from (x0, y0) to (x1, y1), y from the
// bottom row, clipped to the picture, in `colour` (0x00BBGGRR, scaled to the sample
// range of deep pictures) into a 24-bit or deep picture. `flags` must be 0.
int32_t pxop_line(BITMAPINFOHEADER* dib, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                  int32_t width, int32_t flags);
