// The clipboard image of a list of objects: the format text, the object records and
// the combinations whose first member is among them, read back as the newest layout.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

#include "layer.h"
#include "layer_container.h"
#include "measurement_image.h"
#include "measurement_module.h"
#include "mobj.h"
#include "object_record.h"

namespace kestrix {

namespace {

// Paste reads no version from the image and hands this one to both record readers, so it has to
// match the layout the writers produce.
constexpr uint8_t kClipboardRecordVersion = 21;

// Each combination at most once, in the order of its first member.
std::vector<const CCombination*> CarriedCombinations(const std::vector<Mobj*>& objects) {
  // Taking a combination only at its first member prevents repeats. With members A and B, copying
  // both carries it once, copying B alone not at all. Copying A alone carries it with -1 for B,
  // and the paste then drops it.
  std::vector<const CCombination*> carried;
  for (Mobj* o : objects) {
    if (o->layer == nullptr) continue;
    const CCombination* c = o->layer->FindCombinationOf(o);
    if (c != nullptr && !c->members.empty() && c->members.front() == static_cast<IPropertyObject*>(o)) {
      carried.push_back(c);
    }
  }
  return carried;
}

}  // namespace

// The image is the format text, the object count and records, then the combination count and
// records. No objects, or a record that can't be written, give an empty image, which
// CopyToClipboard takes as failure.
std::vector<uint8_t> ClipboardImage(const std::vector<Mobj*>& objects) {
  std::vector<uint8_t> image;
  if (objects.empty()) return image;
  RecordWriter out(image);
  out.Bytes(std::string_view(kClipboardFormatText, kClipboardFormatBytes));
  out.U32(uint32_t(objects.size()));
  for (const Mobj* o : objects) {
    if (!o->WriteRecord(out, 0, 0)) return {};
  }
  const std::vector<const CCombination*> carried = CarriedCombinations(objects);
  out.U32(uint32_t(carried.size()));
  for (const CCombination* c : carried) WriteCombinationRecord(out, *c, objects);
  return image;
}

bool CopyToClipboard(const std::vector<Mobj*>& objects) {
  const std::vector<uint8_t> image = ClipboardImage(objects);
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (image.empty() || clipboard == nullptr) return false;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kMeasurementClipboardFormat),
                QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
  // The clipboard takes ownership of the data. On the failure return above, its previous content
  // stays.
  clipboard->setMimeData(data);
  return true;
}

// Everything is read into local lists first; the layer, its selection and the panes are touched
// only once no failure return is left.
bool CLayer::PasteClipboardImage(std::span<const uint8_t> data) {
  if (container == nullptr || container->services.state == nullptr) return false;
  if (data.size() < kClipboardFormatBytes ||
      std::memcmp(data.data(), kClipboardFormatText, kClipboardFormatBytes) != 0) {
    return false;
  }
  RecordReader in(data.subspan(kClipboardFormatBytes));
  uint32_t count = 0;
  // Each record needs at least its header, so a count too large for the remaining bytes is refused
  // before the list is allocated from it.
  if (!in.U32(count) || count > in.remaining() / kRecordHeaderBytes) return false;
  // Read into a list of their own: nothing of this layer changes until all is read.
  // Positions of records that yield no object stay null, so indices still match.
  std::vector<std::unique_ptr<Mobj>> read(count);
  std::span<const uint8_t> rest = in.Rest();
  for (uint32_t i = 0; i < count; ++i) {
    read[i] = ReadObjectRecord(rest, kClipboardRecordVersion, this);
    if (read[i] != nullptr) continue;
    // A record that yields nothing is skipped by its stated size.
    RecordReader skip(rest);
    uint32_t size = 0;
    // The size counts from the record's start. The lower limit makes each skip move forward, the
    // upper one keeps it inside the data.
    if (!skip.U32(size) || size < kRecordHeaderBytes || size > rest.size()) return false;
    rest = rest.subspan(size);
  }
  // The objects were read through rest, so the reader is moved up to the same point: with 500
  // bytes remaining and 120 in rest, it skips 380.
  in.Skip(in.remaining() - rest.size());
  std::vector<Mobj*> list;
  // Null places are kept, because a combination names its members by position in this list.
  for (const auto& o : read) list.push_back(o.get());
  uint32_t combinationCount = 0;
  if (!in.U32(combinationCount) || combinationCount > in.remaining() / kCombinationFixedBytes) return false;
  const MeasurementState& settings = *container->services.state;
  std::vector<CCombination> pasted;
  for (uint32_t i = 0; i < combinationCount; ++i) {
    CCombination c;
    c.bMemberLabels = true;
    c.labelColor = settings.defaults.Label_Color;
    const bool resolved = ReadCombinationRecord(in, c, list, kClipboardRecordVersion, settings);
    // Damaged data ends the whole paste. A member index that names no object costs only that
    // combination, since its record has been read to the end and the next one can follow.
    if (!in.ok()) return false;
    if (!resolved || c.members.empty()) continue;
    c.bLabel = true;
    pasted.push_back(std::move(c));
  }
  // Null places may go now that the members are resolved to pointers. Moving the owners leaves the
  // objects where they are, so those pointers stay good.
  std::erase(read, nullptr);
  if (read.empty()) return false;
  CSelection& selection = container->selection;
  if (!selection.selected.empty()) selection.Select(nullptr, true, false, false);
  for (auto& o : read) {
    Mobj* object = o.get();
    object->bComplete = true;
    objects.push_back(std::move(o));
    selection.Select(object, false, true, false);
  }
  for (CCombination& c : pasted) combinations.push_back(std::move(c));
  namesValid_ = false;
  NotifyMeasurementPanes(*container, kObjectsAddedEvent, nullptr);
  NotifyMeasurementPanes(*container, kSelectionChangedEvent, container->view);
  container->CallChanged();
  return true;
}

bool CLayer::PasteFromClipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  const QString format = QString::fromLatin1(kMeasurementClipboardFormat);
  if (data == nullptr || !data->hasFormat(format)) return false;
  // Kept in a local because the span only borrows its bytes for the duration of the paste.
  const QByteArray bytes = data->data(format);
  return PasteClipboardImage({reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
}

}  // namespace kestrix
