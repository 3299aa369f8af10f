#pragma once
// The user's two kernel lists of the filter sheet's kernel page, the structuring
// elements and the convolution kernels, and the files that keep them,
// "morkernel.dat" and "conkernel.dat" in the per-user data folder. No widgets here:
// the kernel page and its editor call these.
//
// A page uses them so:
//   on each initialisation  LoadKernelFiles(settings, folder, lists, page);
//   then, names collected   if (IsFirstKernelOpen(settings))
//                             CompleteFirstKernelOpen(settings, folder, lists, page);
//   after a store or delete SaveKernelFiles(folder, lists, page);
//   to filter with entry i  DibConvolve(picture, *KernelView(lists.kernels[i]), ...).
// A list-box position is an index into its list: both keep the case-insensitive
// order of SortKernelList, and the files are written in it.
//
// File layout (little-endian, no padding): marker -1, record count, then each record:
// width, height, anchor x, anchor y, point count c, boost, c points (x, y), name
// length L and L UTF-16 code units, c values; all signed 32-bit. An older layout
// without the marker (the file starts with the count) holds each name as L bytes of
// CP1252, at most 255; it is read, never written.
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "imaging/filter_kernel.h"

class ImageSettings;
class QWidget;

namespace kestrix {
struct UserFilePlace;
}

// One entry of a user list: the record owns its points, values and name. Points are
// relative to the anchor (x right, y up); a point may repeat, and then its values add
// up in a convolution. Elements use only the points; their values are kept as typed.
struct KernelRecord {
  int32_t width = 0;
  int32_t height = 0;
  int32_t anchorX = 0;  // column, 0 = leftmost
  int32_t anchorY = 0;  // row, 0 = top
  int32_t boost = 0;    // added to every convolution result
  std::vector<kestrix::KernelPoint> points;
  std::vector<int32_t> values;  // one per point
  QString name;

  // A copy of a built-in entry.
  static KernelRecord FromKernel(const kestrix::FilterKernel& kernel);
  friend bool operator==(const KernelRecord& a, const KernelRecord& b);
};

// Lends a record to DibConvolve and the morphology routines for the length of a call:
// the view points into the record, which must neither change nor go meanwhile.
class KernelView {
 public:
  explicit KernelView(const KernelRecord& record);
  KernelView(const KernelView&) = delete;
  KernelView& operator=(const KernelView&) = delete;
  const kestrix::FilterKernel& operator*() const { return kernel_; }
  const kestrix::FilterKernel* operator->() const { return &kernel_; }

 private:
  std::string name_;  // UTF-8, the view's name
  kestrix::FilterKernel kernel_;
};

using KernelList = std::vector<KernelRecord>;

struct KernelLists {
  KernelList elements;  // structuring elements, "morkernel.dat"
  KernelList kernels;   // convolution kernels, "conkernel.dat"
};

inline constexpr char kElementFileName[] = "morkernel.dat";
inline constexpr char kKernelFileName[] = "conkernel.dat";
// Widths and heights a file may hold; the editor makes 1..9, the built-ins reach 11.
inline constexpr int32_t kMaxKernelSide = 32;

// What a kernel file held: the records up to the first that is broken (data beyond
// the file's end, a box outside 1..32, an anchor or a point outside the box, an
// older-layout name longer than 255 bytes). A negative count is an empty list.
struct KernelFileRead {
  KernelList records;
  bool complete = true;  // false: a broken record ended the reading
};
KernelFileRead ReadKernelFile(std::span<const uint8_t> bytes);
// The file of a list, in the marker layout.
std::string KernelFileBytes(const KernelList& list);

// The list box's order: names compared ignoring case; equal names keep their order.
void SortKernelList(KernelList& list);
// The index of the entry with the whole name, ignoring case; -1 when there is none.
int FindKernel(const KernelList& list, const QString& name);

// Appends copies of the built-in entries of the starting lists, in their sorted order:
// 9 structuring elements and 25 convolution kernels.
void AddBuiltinKernels(KernelLists& lists);

// The folder of the kernel files: <data home>/<company>/<product>, made when missing;
// the program's folder when there is no data home or it cannot be made.
QString KernelFileFolder(const kestrix::UserFilePlace& place, const QString& programFolder);

// Fills both lists anew: from the built-in entries while "Share_Data"\"FirstOpen" is
// missing or not 0, else from the files of `folder`. A missing element file gives
// both built-in lists; a missing kernel file keeps the elements read and adds the
// built-in elements whose names are not there yet, and the built-in kernels. Broken
// records end their file's reading, keeping the records before, and one
// "ids_errfileformat" names the broken files.
void LoadKernelFiles(const ImageSettings& settings, const QString& folder, KernelLists& lists, QWidget* parent);
// Writes both files, each replacing the old one only once it is whole; a file that
// could not be written keeps its old contents and one "ids_erropenfile" names them.
// True when both were written.
bool SaveKernelFiles(const QString& folder, const KernelLists& lists, QWidget* parent);

// Whether the page opens for the first time ("FirstOpen" missing or not 0; closed
// settings always answer true).
bool IsFirstKernelOpen(const ImageSettings& settings);
// The first opening's end: writes both files and "FirstOpen" = 0.
void CompleteFirstKernelOpen(ImageSettings& settings, const QString& folder, const KernelLists& lists,
                             QWidget* parent);
