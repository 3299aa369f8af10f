/*
 * Converts between stored object records and objects. ReadObjectRecord checks the size and kind at
 * the front, picks a creator from a table and gives the new object a reader confined to its own
 * record, so a faulty record cannot run into the next one. The caller's span moves on only after
 * success, which lets a loop read records back to back. For writing, RecordWriter grows the buffer
 * and ByteCursor fills the room it made.
 */
#include "object_record.h"

#include <algorithm>
#include <array>
#include <memory>

#include "angle_object.h"
#include "circle_object.h"
#include "label_items.h"
#include "layer.h"
#include "layer_container.h"
#include "line2_object.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "scalebar_object.h"
#include "text_object.h"
#include "xlate_qt.h"

namespace kestrix {

// The low word comes first: 01 00 00 00 02 00 00 00 gives 0x200000001. If the second half is
// missing, v keeps its old value but the first four bytes are already consumed.
bool RecordReader::U64(uint64_t& v) {
  uint32_t lo = 0, hi = 0;
  if (!U32(lo) || !U32(hi)) return false;
  v = uint64_t(hi) << 32 | lo;
  return true;
}

// Copies the bytes, so the result outlives the data; View does not.
bool RecordReader::Bytes(size_t n, std::string& out) {
  const uint8_t* p = nullptr;
  if (!Take(n, &p)) return false;
  out.assign(reinterpret_cast<const char*>(p), n);
  return true;
}

bool RecordReader::Skip(size_t n) {
  const uint8_t* p = nullptr;
  return Take(n, &p);
}

bool RecordReader::View(size_t n, std::string_view& out) {
  const uint8_t* p = nullptr;
  if (!Take(n, &p)) return false;
  out = std::string_view(reinterpret_cast<const char*>(p), n);
  return true;
}

bool RecordReader::Name(QString& out) {
  const uint8_t* p = nullptr;
  // Takes all 128 bytes however short the name is, so that the next field is found at its fixed
  // place.
  if (!Take(kNameUnits * 2, &p)) return false;
  char16_t units[kNameUnits];
  uint32_t n = 0;
  // A field without a terminator keeps its first 63 units.
  while (n < kNameUnits - 1) {
    // Put together from single bytes, which works at any alignment and on any host byte order: 41
    // 00 gives "A".
    const char16_t u = char16_t(p[2 * n] | p[2 * n + 1] << 8);
    if (u == 0) break;
    units[n++] = u;
  }
  // Most objects keep the automatic name: nothing to decode.
  if (n == 0) out.clear();
  // Raw units: fromUtf16 would take a leading U+FEFF for a byte-order mark and drop it.
  else out = QStringView(units, qsizetype(n)).toString();
  return true;
}

void ByteCursor::Bytes(std::string_view bytes) {
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (bytes.empty()) return;
  std::memcpy(p_, bytes.data(), bytes.size());
  p_ += bytes.size();
}

void ByteCursor::Name(const QString& name) {
  // Stopping at 63 units leaves the last one zero as the terminator.
  const qsizetype n = std::min<qsizetype>(name.size(), kNameUnits - 1);
  const char16_t* units = reinterpret_cast<const char16_t*>(name.utf16());
  for (qsizetype i = 0; i < n; ++i) {
    p_[2 * i] = uint8_t(units[i]);
    p_[2 * i + 1] = uint8_t(units[i] >> 8);
  }
  p_ += 2 * kNameUnits;
}

void RecordWriter::Bytes(std::string_view bytes) { Block(bytes.size()).Bytes(bytes); }

void ShowFileError(QWidget* parent) { ShowMessageBox(parent, xlate_qstring("ids_errorfile"), MessageIcon::Error); }
void ShowDataError(QWidget* parent) { ShowMessageBox(parent, xlate_qstring("ids_errordata"), MessageIcon::Error); }

void WritePoints(RecordWriter& out, std::span<const QPoint> points, int dx, int dy, bool packed) {
  for (const QPoint& p : points) {
    const int32_t x = MinusOrigin(p.x(), dx);
    const int32_t y = MinusOrigin(p.y(), dy);
    if (packed) {
      // Only the low 16 bits are kept: 0x12344 is stored as 44 23.
      out.U8(uint8_t(x));
      out.U8(uint8_t(uint32_t(x) >> 8));
      out.U8(uint8_t(y));
      out.U8(uint8_t(uint32_t(y) >> 8));
    } else {
      out.I32(x);
      out.I32(y);
    }
  }
}

}  // namespace kestrix

// ---- The record factory.

namespace kestrix {

namespace {

using Creator = std::unique_ptr<Mobj> (*)(const MeasurementState&, int32_t kind);

template <typename T>
std::unique_ptr<Mobj> Create(const MeasurementState& settings, int32_t) {
  return std::make_unique<T>(settings);
}

// Poly stands for several record kinds, so it has to be told which one; the classes made by Create
// take the settings alone.
std::unique_ptr<Mobj> CreatePoly(const MeasurementState& settings, int32_t kind) {
  return std::make_unique<Poly>(settings, kind);
}

struct KindRow {
  int32_t kind;
  Creator create;
};

// Record kind -> class. Kinds without a row (the obsolete 2, 4, 18 and 24 among
// them) are refused.
constexpr std::array<KindRow, 27> kRecordKinds = {{
    {0, &Create<Point>},
    {3, &Create<Rect>},  // or a three-point rectangle: see IsPolyRecord
    {5, &CreatePoly},
    {6, &CreatePoly},
    {7, &Create<Text>},
    {10, &Create<Circle>},
    {11, &Create<Circle>},
    {12, &Create<Circle>},
    {13, &Create<Circle>},
    {15, &Create<Scalebar>},
    {21, &Create<Circle>},
    {16, &CreatePoly},
    {17, &CreatePoly},
    {19, &CreatePoly},
    {22, &CreatePoly},
    {26, &CreatePoly},
    {29, &CreatePoly},
    {30, &CreatePoly},
    {8, &Create<Line2>},
    {9, &Create<Line2>},
    {14, &Create<Line2>},
    {20, &Create<Line2>},
    {23, &Create<Line2>},
    {25, &Create<Line2>},
    {27, &Create<Line2>},
    {28, &Create<Line2>},
    {1, &Create<Angle>},
}};

// A record of kind 3 ending in the bytes "POLY" is a three-point rectangle.
bool IsPolyRecord(std::span<const uint8_t> record) {
  const size_t n = record.size();
  // The length test comes first: it keeps the indexes from wrapping below zero and the mark from
  // overlapping the header.
  return n >= kRecordHeaderBytes + 4 && record[n - 4] == 'P' && record[n - 3] == 'O' && record[n - 2] == 'L' &&
         record[n - 1] == 'Y';
}

Creator FindCreator(int32_t kind) {
  for (const KindRow& row : kRecordKinds) {
    if (row.kind == kind) return row.create;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Mobj> ReadObjectRecord(std::span<const uint8_t>& data, uint8_t version, CLayer* layer) {
  if (layer == nullptr || layer->container == nullptr || layer->container->services.state == nullptr) return nullptr;
  RecordReader header(data);
  uint32_t size = 0;
  int32_t kind = 0;
  if (!header.U32(size) || !header.I32(kind)) return nullptr;
  // The size includes the header. These bounds keep the subspans below valid and make each
  // accepted record advance the data by at least 8 bytes.
  if (size < kRecordHeaderBytes || size > data.size()) return nullptr;
  Creator create = FindCreator(kind);
  if (create == nullptr) return nullptr;
  // Looks at the end of this record, not of the data, so it relies on the size check above.
  if (kind == 3 && IsPolyRecord(data.subspan(0, size))) create = &CreatePoly;
  std::unique_ptr<Mobj> object = create(*layer->container->services.state, kind);
  // Set before ReadRecord, so the layer is known while the fields are read.
  object->layer = layer;
  RecordReader body(data.subspan(kRecordHeaderBytes, size - kRecordHeaderBytes));
  // A failure destroys the half-read object and leaves the caller's data where it was.
  if (!object->ReadRecord(body, size, version)) return nullptr;
  object->labelMix = MaskLabelFlags(object->labelMix, object->GetKind());
  // Moves by the stated size, not by the bytes read, so extra bytes at the end of a record are
  // skipped.
  data = data.subspan(size);
  return object;
}

}  // namespace kestrix
