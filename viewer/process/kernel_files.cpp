/*
 * Turns kernel files into records and back, and decides whether the two lists come from files or
 * from the built-in entries. A load runs from LoadKernelFiles through ReadFile and ReadKernelFile
 * to ReadRecord, which takes its fields from one FieldReader, so the first short or invalid field
 * ends that file. A save runs from SaveKernelFiles through KernelFileBytes to PutInt in the same
 * field order, and the two orders must change together. While FirstOpen is missing or not 0 the
 * files are not looked at; CompleteFirstKernelOpen writes them and then sets it to 0.
 */
#include "kernel_files.h"
#include "utf16_units.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "app_paths.h"
#include "image_settings.h"
#include "message_box_sink.h"
#include "replace_file.h"
#include "win/text.h"
#include "xlate_qt.h"

namespace {

constexpr int32_t kMarker = -1;
// Limits the older layout alone; a name in the marker layout is bounded just by the bytes left in
// the file.
constexpr int32_t kMaxAnsiName = 255;
constexpr char kShareData[] = "Share_Data";
constexpr char kFirstOpen[] = "FirstOpen";

// The starting lists, in the list box's order.
constexpr const char* kStartElements[] = {"Circle 5x5", "Circle 7x7", "Colomn 1x3", "Cross 3x3", "Ring 3x3",
                                          "Ring 5x5",   "Ring 7x7",   "Row 3x1",    "Square 2x2"};
// A first opening shows and saves this order without sorting it, so a new name must go in at its
// sorted place.
constexpr const char* kStartKernels[] = {
    "higauss 5x5",  "higauss 7x7",  "higauss 9x9",  "hipass 3x3",   "hipass 5x5",   "hipass 7x7",  "horzedge 3x3",
    "horzedge 5x5", "horzedge 7x7", "laplace 3x3",  "laplace 5x5",  "laplace 7x7",  "sculpt ",     "tophat 3x3",
    "tophat 5x5",   "tophat 7x7",   "unsharp 3x3",  "unsharp 5x5",  "unsharp 7x7",  "vertedge 3x3", "vertedge 5x5",
    "vertedge 7x7", "well 3x3",     "well 5x5",     "well 7x7"};

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more is not shifted
// into the sign of an int; FF FF FF FF gives -1.
int32_t Le32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Little-endian fields read from the front of the bytes left; nothing is read past
// the end.
class FieldReader {
 public:
  explicit FieldReader(std::span<const uint8_t> bytes) : rest_(bytes) {}
  std::optional<int32_t> Int() {
    if (rest_.size() < 4) return std::nullopt;
    const int32_t v = Le32(rest_.data());
    rest_ = rest_.subspan(4);
    return v;
  }
  // `count` items of `size` bytes, or nothing when they are not all there.
  std::optional<std::span<const uint8_t>> Items(int32_t count, size_t size) {
    // The product is formed in 64 bits, so a large count cannot wrap to a small size. A count of
    // 1000 with 8-byte items asks for 8000 bytes and is refused here, before a caller sizes a
    // vector by it.
    if (count < 0 || uint64_t(count) * size > rest_.size()) return std::nullopt;
    const std::span<const uint8_t> items = rest_.first(size_t(count) * size);
    rest_ = rest_.subspan(items.size());
    return items;
  }

 private:
  // Borrowed, not copied: the bytes must outlive the reader and the spans that Items hands out.
  std::span<const uint8_t> rest_;
};

// Rows count down from the top but dy counts up from the anchor, so anchorY is the largest dy
// allowed. A 1 x 9 box with anchorY 8 takes dy from 0 to 8; with anchorY 0 it would take -8 to 0.
bool InBox(const KernelRecord& k, const kestrix::KernelPoint& p) {
  return p.dx >= -k.anchorX && p.dx <= k.width - 1 - k.anchorX && p.dy >= k.anchorY - (k.height - 1) &&
         p.dy <= k.anchorY;
}

// One record, or nothing when it is broken.
std::optional<KernelRecord> ReadRecord(FieldReader& in, bool ansiNames) {
  KernelRecord k;
  std::optional<int32_t> head[6];
  for (auto& field : head) field = in.Int();
  // Int consumes nothing when it fails, so after one failure the fields behind it fail too and the
  // last one answers for all six.
  if (!head[5]) return std::nullopt;
  k.width = *head[0];
  k.height = *head[1];
  k.anchorX = *head[2];
  k.anchorY = *head[3];
  k.boost = *head[5];
  // Must precede the point checks: InBox subtracts these numbers and relies on their being small.
  if (k.width < 1 || k.width > kMaxKernelSide || k.height < 1 || k.height > kMaxKernelSide || k.anchorX < 0 ||
      k.anchorX >= k.width || k.anchorY < 0 || k.anchorY >= k.height)
    return std::nullopt;
  const int32_t count = *head[4];
  const auto points = in.Items(count, 8);
  if (!points) return std::nullopt;
  k.points.resize(size_t(count));
  for (size_t i = 0; i < k.points.size(); ++i) {
    k.points[i] = {Le32(&(*points)[8 * i]), Le32(&(*points)[8 * i + 4])};
    if (!InBox(k, k.points[i])) return std::nullopt;
  }
  const std::optional<int32_t> length = in.Int();
  // A negative length passes here and is refused by Items below.
  if (!length || (ansiNames && *length > kMaxAnsiName)) return std::nullopt;
  const auto name = in.Items(*length, ansiNames ? 1 : 2);
  if (!name) return std::nullopt;
  if (ansiNames) {
    k.name = QString::fromStdString(
        win::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(name->data()), name->size())));
  } else {
    k.name = QStringOfUnits(win::ReadUtf16Le(*name, false));
  }
  // The point count is used again, so a record that was read has exactly one value per point.
  const auto values = in.Items(count, 4);
  if (!values) return std::nullopt;
  k.values.resize(size_t(count));
  for (size_t i = 0; i < k.values.size(); ++i) k.values[i] = Le32(&(*values)[4 * i]);
  return k;
}

// The inverse of Le32: low byte first whatever the machine's own order, so -1 becomes FF FF FF FF.
void PutInt(std::string& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  const char bytes[4] = {char(u & 0xFF), char(u >> 8 & 0xFF), char(u >> 16 & 0xFF), char(u >> 24 & 0xFF)};
  out.append(bytes, 4);
}

QString FilePath(const QString& folder, const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); }

// The file's records; nothing when it cannot be opened.
std::optional<KernelFileRead> ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened differs from an empty one: the first leads to the built-in
  // entries, the second gives an empty list that is reported as broken.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return ReadKernelFile(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
}

// A name without a built-in kernel is passed over silently, and the list is neither cleared nor
// sorted.
void AppendBuiltins(KernelList& list, std::span<const char* const> names) {
  for (const char* name : names)
    if (const kestrix::FilterKernel* k = kestrix::FindBuiltInKernel(name)) list.push_back(KernelRecord::FromKernel(*k));
}

void ReportFiles(QWidget* parent, const char* key, const QStringList& paths) {
  ShowMessageBox(parent, xlate_qstring(key) + QLatin1Char('\n') + paths.join(QLatin1Char('\n')), MessageIcon::Warning);
}

}  // namespace

// Copies both arrays, so a change to the record leaves the built-in kernel as it was.
KernelRecord KernelRecord::FromKernel(const kestrix::FilterKernel& kernel) {
  KernelRecord k;
  k.width = kernel.width;
  k.height = kernel.height;
  k.anchorX = kernel.anchorX;
  k.anchorY = kernel.anchorY;
  k.boost = kernel.offset;
  k.points.assign(kernel.points, kernel.points + kernel.count);
  k.values.assign(kernel.weights, kernel.weights + kernel.count);
  k.name = QString::fromUtf8(kernel.name);
  return k;
}

// Stricter than FindKernel: names must agree in case, and points must come in the same order.
bool operator==(const KernelRecord& a, const KernelRecord& b) {
  const auto samePoints = std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                                     [](const auto& p, const auto& q) { return p.dx == q.dx && p.dy == q.dy; });
  return a.width == b.width && a.height == b.height && a.anchorX == b.anchorX && a.anchorY == b.anchorY &&
         a.boost == b.boost && samePoints && a.values == b.values && a.name == b.name;
}

// The name pointer leads into name_, which is declared before kernel_ and so already built here; a
// copied view would still point into the first one's string. The count is that of the points, so
// the record needs a value for each.
KernelView::KernelView(const KernelRecord& record) : name_(record.name.toStdString()) {
  kernel_ = {record.width, record.height, record.anchorX,     record.anchorY,       int32_t(record.points.size()),
             record.boost, record.points.data(), name_.c_str(), record.values.data()};
}

KernelFileRead ReadKernelFile(std::span<const uint8_t> bytes) {
  KernelFileRead read;
  FieldReader in(bytes);
  std::optional<int32_t> count = in.Int();
  // A file starting with 3 is an older one with three records; one starting with -1 has its count
  // in the next field.
  const bool ansiNames = count && *count != kMarker;
  if (!ansiNames && count) count = in.Int();
  if (!count) {
    read.complete = false;
    return read;
  }
  // Records are taken one by one: a count the file cannot hold sizes nothing.
  for (int32_t i = 0; i < *count; ++i) {
    std::optional<KernelRecord> record = ReadRecord(in, ansiNames);
    // Records carry no total length, so behind a broken one there is no telling where the next
    // begins.
    if (!record) {
      read.complete = false;
      break;
    }
    read.records.push_back(std::move(*record));
  }
  // Bytes after the last counted record are ignored and do not make the file incomplete.
  return read;
}

std::string KernelFileBytes(const KernelList& list) {
  std::string out;
  PutInt(out, kMarker);
  PutInt(out, int32_t(list.size()));
  for (const KernelRecord& k : list) {
    for (int32_t v : {k.width, k.height, k.anchorX, k.anchorY, int32_t(k.points.size()), k.boost}) PutInt(out, v);
    for (const kestrix::KernelPoint& p : k.points) {
      PutInt(out, p.dx);
      PutInt(out, p.dy);
    }
    const std::vector<uint8_t> name = win::WriteUtf16Le(k.name.toStdU16String());
    // The length is in UTF-16 units, not bytes or characters; a character outside the basic plane
    // counts 2.
    PutInt(out, int32_t(name.size() / 2));
    out.append(reinterpret_cast<const char*>(name.data()), name.size());
    // A record always has a value per point; a short list is written as zeros.
    for (size_t i = 0; i < k.points.size(); ++i) PutInt(out, i < k.values.size() ? k.values[i] : 0);
  }
  return out;
}

void SortKernelList(KernelList& list) {
  std::stable_sort(list.begin(), list.end(), [](const KernelRecord& a, const KernelRecord& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
}

// With repeated names the first entry is found.
int FindKernel(const KernelList& list, const QString& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

void AddBuiltinKernels(KernelLists& lists) {
  AppendBuiltins(lists.elements, kStartElements);
  AppendBuiltins(lists.kernels, kStartKernels);
}

QString KernelFileFolder(const kestrix::UserFilePlace& place, const QString& programFolder) {
  // The per-user file path names the folder it made; the kernel files lie beside it.
  const QString any = kestrix::GetAppDataFilePath(place.data_home, place.company, place.product, QStringLiteral("dat"));
  return any.isEmpty() ? programFolder : any.left(any.lastIndexOf(QLatin1Char('/')));
}

void LoadKernelFiles(const ImageSettings& settings, const QString& folder, KernelLists& lists, QWidget* parent) {
  lists = {};
  if (IsFirstKernelOpen(settings)) {
    AddBuiltinKernels(lists);
    return;
  }
  QStringList broken;
  // False means only that the file could not be opened, and the list is then untouched. A broken
  // file counts as taken with the records before the break.
  const auto take = [&](const char* name, KernelList& list) {
    std::optional<KernelFileRead> read = ReadFile(FilePath(folder, name));
    if (!read) return false;
    list = std::move(read->records);
    // A file from elsewhere may be out of order; the list box is not.
    SortKernelList(list);
    if (!read->complete) broken << FilePath(folder, name);
    return true;
  };
  // The elements are read first; if that fails, the kernel file is not opened at all.
  if (!take(kElementFileName, lists.elements)) {
    AddBuiltinKernels(lists);
  } else if (!take(kKernelFileName, lists.kernels)) {
    // The elements read stay; the built-in ones join them where their names are new.
    KernelLists builtins;
    AddBuiltinKernels(builtins);
    for (KernelRecord& k : builtins.elements)
      if (FindKernel(lists.elements, k.name) < 0) lists.elements.push_back(std::move(k));
    SortKernelList(lists.elements);
    lists.kernels = std::move(builtins.kernels);
  }
  // Reported after both files were tried, so two broken files share one message.
  if (!broken.isEmpty()) ReportFiles(parent, "ids_errfileformat", broken);
}

bool SaveKernelFiles(const QString& folder, const KernelLists& lists, QWidget* parent) {
  QStringList failed;
  const std::pair<const char*, const KernelList*> files[] = {{kElementFileName, &lists.elements},
                                                             {kKernelFileName, &lists.kernels}};
  // A failure with the first file does not keep the second from being written.
  for (const auto& [name, list] : files) {
    const QString path = FilePath(folder, name);
    if (!kestrix::ReplaceFileWith(QFile::encodeName(path).toStdString(), KernelFileBytes(*list))) failed << path;
  }
  if (!failed.isEmpty()) ReportFiles(parent, "ids_erropenfile", failed);
  return failed.isEmpty();
}

bool IsFirstKernelOpen(const ImageSettings& settings) { return settings.ReadInt(kShareData, kFirstOpen, 1) != 0; }

void CompleteFirstKernelOpen(ImageSettings& settings, const QString& folder, const KernelLists& lists,
                             QWidget* parent) {
  // The files are written before the number changes, because from then on loads go to the files.
  SaveKernelFiles(folder, lists, parent);
  settings.WriteInt(kShareData, kFirstOpen, 0);
}
