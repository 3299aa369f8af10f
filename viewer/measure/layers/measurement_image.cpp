/*
 * Turns a layer container into its binary image and back, in memory and in files. Writing goes
 * through SerializeToVector, which computes the size first, writes the body behind an empty header
 * and fills in GUID, length and digest last. Reading goes through LoadFromBuffer, which checks the
 * header before it touches the container, then reads the layers one by one with the panes
 * suspended. Size functions and writers must change together, since an image whose length differs
 * from the computed size is thrown away. Readers branch on the version number, while writers
 * produce the latest version alone.
 */
#include "measurement_image.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cstring>

#include "layer.h"
#include "layer_container.h"
#include "md5_digest.h"
#include "message_box_sink.h"
#include "mobj.h"
#include "object_record.h"
#include "win/text.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Position is meaning here: entry i identifies version i + 1. Reordering or editing an entry would
// make existing images unreadable or read as another version.
constexpr std::array<const char*, kLatestImageVersion> kVersionTexts = {
    "{A5A25390-C89A-4756-A9CE-03A8F42B2E6A}", "{26263E8A-F615-4F65-8768-C7D7DA92E908}",
    "{DC6D964B-6E6C-450C-88B6-A93C52442948}", "{10A469D3-3742-4739-956A-0E2D8A5553BA}",
    "{2EA102E1-6BCF-4FAE-90A7-7208805EADE6}", "{191A6C78-EA07-4FEA-9B79-B63D9B097990}",
    "{DF762651-9B6E-44C8-A79B-86AA8B9070B2}", "{874F227C-B2B4-4B30-8CB6-BCCC35B73436}",
    "{42EF2147-9322-47C3-8CAF-3CE4E2B8A49E}", "{A3601C06-86DA-4057-B0E1-BD6465FC6AB6}",
    "{B5B72D78-EFCB-47EF-906D-0BE7E95194B5}", "{89501F7B-954E-4DB5-8E54-C404083800BA}",
    "{ED884ABD-5B65-4B3F-A5A7-E2CFA0EB8141}", "{0FEF1BE0-1295-41F7-9CC4-3DB19AD301AA}",
    "{B026CA70-2B05-4D06-8952-6571FBA2771C}", "{6153AA44-4835-4A40-9293-8707409E7DC6}",
    "{3C571422-04C9-47A3-BE02-7D70FE79E473}", "{AA633A7D-96C5-4E44-BF47-DFB6FDC28244}",
    "{431030FF-6846-48CE-83DE-C420F6661988}", "{25190959-DD05-4487-AEDC-F025F9B6A48F}",
    "{849FDD05-2A73-4886-BE91-855AA276F57A}", "{6008003E-DA21-4EAF-9DCC-39B7999DF0F1}",
};

// Parsed once, on the first call. The result of the parse is dereferenced unchecked, so each text
// above has to be a well-formed GUID.
const std::array<win::GUID, kLatestImageVersion>& VersionGuids() {
  static const std::array<win::GUID, kLatestImageVersion> guids = [] {
    std::array<win::GUID, kLatestImageVersion> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = *win::GuidFromString(kVersionTexts[i]);
    return out;
  }();
  return guids;
}

// Counts UTF-16 units, not characters, which is also what the length bytes in the image count.
QString CutTo(const QString& text, int units) { return text.size() > units ? text.left(units) : text; }
std::string_view CutTo(std::string_view text, size_t bytes) { return text.substr(0, std::min(text.size(), bytes)); }

// Hashes from offset 32 to the end and stores the result at 16 to 31. The length field at 32 is
// part of the input, so it has to be in place before this runs. The image must be at least 32
// bytes long.
void WriteDigest(std::span<uint8_t> image) {
  Md5Context md5;
  md5_init(&md5);
  md5_update(&md5, image.data() + 32, uint32_t(image.size() - 32));
  md5_final(image.data() + 16, &md5);
}

// The span must end where the image ends, since extra bytes behind it would change the digest; the
// loader passes just the stored length, which it has already found to be 36 or more.
bool DigestMatches(std::span<const uint8_t> image) {
  Md5Context md5;
  md5_init(&md5);
  md5_update(&md5, image.data() + 32, uint32_t(image.size() - 32));
  uint8_t digest[16];
  md5_final(digest, &md5);
  return std::memcmp(digest, image.data() + 16, 16) == 0;
}

// The pointer leads into the settings' own list and lasts only as long as that list is left
// unchanged. An empty key finds nothing, even if a preset had an empty one.
const UserMeasureType* FindPreset(const MeasurementState& settings, std::string_view key) {
  if (key.empty() || !settings.presets.UserMeasureTypeList) return nullptr;
  for (const UserMeasureType& t : *settings.presets.UserMeasureTypeList) {
    if (t.guid == key) return &t;
  }
  return nullptr;
}

// Both halves must match: a calculation that belongs to another preset does not count, even with
// the right key.
bool IsPresetScriptKey(const MeasurementState& settings, const std::string& preset, const std::string& key) {
  const CustomCalculationList& calculations = settings.presets.CustomCalculationList;
  if (!calculations) return false;
  for (const CustomCalculation& c : *calculations) {
    if (c.userType == preset && c.guid == key) return true;
  }
  return false;
}

}  // namespace

// Out-of-range versions are pulled to the nearest valid one: 0 gives the identifier of version 1,
// 99 that of version 22.
const win::GUID& ImageVersionGuid(int version) {
  return VersionGuids()[size_t(std::clamp(version, 1, int(kLatestImageVersion)) - 1)];
}

int ImageVersionOf(std::span<const uint8_t> first16) {
  const std::optional<win::GUID> guid = win::GuidFromBytes(first16);
  if (!guid) return 0;
  const auto& guids = VersionGuids();
  for (size_t i = 0; i < guids.size(); ++i) {
    if (guids[i] == *guid) return int(i) + 1;
  }
  return 0;
}

// ---- Combination records.

uint32_t CombinationRecordSize(const CCombination& c) {
  // Must mirror WriteCombinationRecord, cuts included. Two members, a 36-byte key, a name of 300
  // units cut to 255 and the label key "name" give 20 + 8 + 36 + 510 + (1 + 4) = 579 bytes.
  uint32_t size = kCombinationFixedBytes + 4 * uint32_t(c.members.size());
  size += uint32_t(std::min<size_t>(c.typeKey.size(), kShortTextLimit));
  size += 2 * uint32_t(std::min<qsizetype>(c.name.size(), kShortTextLimit));
  const size_t keys = std::min<size_t>(c.labelKeys.size(), kShortTextLimit);
  for (size_t i = 0; i < keys; ++i) size += 1 + uint32_t(std::min<size_t>(c.labelKeys[i].size(), kShortTextLimit));
  return size;
}

void WriteCombinationRecord(RecordWriter& out, const CCombination& c, const std::vector<Mobj*>& objects) {
  out.U32(uint32_t(c.members.size()));
  for (const IPropertyObject* member : c.members) {
    const auto at = std::find(objects.begin(), objects.end(), static_cast<const Mobj*>(member));
    // Members are stored as positions in the layer's object list, so the objects have to be
    // written in that same order. A member that is not in the list becomes -1, which the reader
    // treats as unknown.
    out.I32(at == objects.end() ? -1 : int32_t(at - objects.begin()));
  }
  const std::string_view key = CutTo(c.typeKey, kShortTextLimit);
  out.U8(uint8_t(key.size()));
  out.Bytes(key);
  const QString name = CutTo(c.name, kShortTextLimit);
  out.U8(uint8_t(name.size()));
  ByteCursor units = out.Block(2 * size_t(name.size()));
  for (const QChar ch : name) {
    units.U8(uint8_t(ch.unicode()));
    units.U8(uint8_t(ch.unicode() >> 8));
  }
  out.U8(c.bMemberLabels ? 1 : 0);
  out.I32(c.labelOffset.x());
  out.I32(c.labelOffset.y());
  const size_t keys = std::min<size_t>(c.labelKeys.size(), kShortTextLimit);
  out.U8(uint8_t(keys));
  for (size_t i = 0; i < keys; ++i) {
    const std::string_view k = CutTo(c.labelKeys[i], kShortTextLimit);
    out.U8(uint8_t(k.size()));
    out.Bytes(k);
  }
  out.U32(c.labelColor);
}

// Fills in what the given version stores and leaves the other fields as the caller set them. The
// result is false for a record that ends early and also for one that names an unknown member.
bool ReadCombinationRecord(RecordReader& in, CCombination& c, const std::vector<Mobj*>& objects, uint8_t version,
                           const MeasurementState& settings) {
  uint32_t count = 0;
  // Bounds the count by the bytes left before memory is reserved for it.
  if (!in.U32(count) || count > in.remaining() / 4) return false;
  bool known = true;
  c.members.clear();
  c.members.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t index = 0;
    if (!in.I32(index)) return false;
    if (index < 0 || size_t(index) >= objects.size() || objects[size_t(index)] == nullptr) {
      // Reading goes on after an unknown member, so that the reader ends up at the start of the
      // next record.
      known = false;
      continue;
    }
    c.members.push_back(objects[size_t(index)]);
  }
  uint8_t n = 0;
  std::string key;
  if (!in.U8(n) || !in.Bytes(n, key)) return false;
  // A preset missing from the current settings leaves the combination without a type. The label
  // key check below then accepts nothing but the name item.
  c.typeKey = FindPreset(settings, key) != nullptr ? key : std::string();
  if (version >= 10) {
    std::string_view units;
    if (!in.U8(n) || !in.View(2 * size_t(n), units)) return false;
    c.name = QString(size_t(n), QChar());
    for (size_t i = 0; i < n; ++i) {
      // Low byte first: the bytes 41 00 give the letter A.
      c.name[qsizetype(i)] = QChar(char16_t(uint8_t(units[2 * i]) | uint8_t(units[2 * i + 1]) << 8));
    }
  }
  if (version >= 20) {
    uint8_t flag = 0;
    int32_t dx = 0, dy = 0;
    if (!in.U8(flag) || !in.I32(dx) || !in.I32(dy) || !in.U8(n)) return false;
    c.bMemberLabels = flag != 0;
    c.labelOffset = QPoint(dx, dy);
    c.labelKeys.clear();
    for (uint8_t i = 0; i < n; ++i) {
      uint8_t length = 0;
      std::string labelKey;
      if (!in.U8(length) || !in.Bytes(length, labelKey)) return false;
      // Dropped keys have been read in full by now, so the following fields stay aligned.
      if (labelKey == kNameLabelItem || (!c.typeKey.empty() && IsPresetScriptKey(settings, c.typeKey, labelKey))) {
        c.labelKeys.push_back(std::move(labelKey));
      }
    }
  }
  if (version >= 21 && !in.U32(c.labelColor)) return false;
  return known;
}

// ---- Layer blocks.

void CLayer::DeleteAll() {
  // Combinations hold plain pointers to the objects, and the selection is told by pointer too, so
  // both are dealt with before the objects are destroyed.
  combinations.clear();
  if (container != nullptr) {
    for (const auto& o : objects) container->selection.Deselect(o.get());
  }
  objects.clear();
  namesValid_ = false;
}

// Replaces the content of this layer with one block from the image. On failure the caller is
// expected to discard the whole load, since the layer may be left partly filled.
bool CLayer::ReadLayerBlock(RecordReader& in, uint8_t version) {
  DeleteAll();
  uint32_t count = 0, visible = 0;
  if (!in.U32(count) || !in.U32(visible)) return false;
  bVisible = visible != 0 ? 1 : 0;
  if (version <= 2) {
    std::string_view ansi;
    if (!in.View(64, ansi)) return false;
    // Without a NUL the text ends at 63 bytes; "Grains" followed by NULs gives 6. An empty text
    // keeps the name the layer already has.
    const std::string_view text = ansi.substr(0, std::min<size_t>(ansi.find('\0'), 63));
    if (!text.empty()) name = CutTo(QString::fromStdString(win::Cp1252ToUtf8(text)), kMaxNameLength);
    if (version == 1 && !in.Skip(212)) return false;
  } else if (!in.Name(name)) {
    return false;
  }
  // Each record holds at least its size and kind.
  if (count > in.remaining() / kRecordHeaderBytes) {
    ShowFileError(container != nullptr ? container->view : nullptr);
    return false;
  }
  objects.reserve(count);
  // The record factory advances its own span instead of the reader. Once the objects are done, the
  // reader skips the same distance: with 500 bytes left before and 380 after, it moves on by 120.
  std::span<const uint8_t> rest = in.Rest();
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<Mobj> object = ReadObjectRecord(rest, version, this);
    if (object == nullptr) {
      DeleteAll();
      ShowFileError(container != nullptr ? container->view : nullptr);
      return false;
    }
    // The object is marked complete, its cached values are dropped and it is placed in the layer
    // before it hears of its completion.
    object->bComplete = true;
    object->stats.count = -1;
    object->valueCache.clear();
    objects.push_back(std::move(object));
    objects.back()->NotifyStyleChanged(kObjectCompletedEvent);
  }
  in.Skip(in.remaining() - rest.size());
  namesValid_ = false;
  if (version < 9) return true;
  uint32_t combinationCount = 0;
  if (!in.U32(combinationCount) || combinationCount > in.remaining() / kCombinationFixedBytes) return false;
  // Has the same order as the records just read, which is what the stored member indices refer to.
  std::vector<Mobj*> list;
  list.reserve(objects.size());
  for (const auto& o : objects) list.push_back(o.get());
  const MeasurementState& settings = *container->services.state;
  for (uint32_t i = 0; i < combinationCount; ++i) {
    CCombination c;
    // Defaults for images that do not store these fields: member labels come with version 20, the
    // label colour with version 21.
    c.bLabel = true;
    c.bMemberLabels = true;
    c.labelColor = settings.defaults.Label_Color;
    const bool read = ReadCombinationRecord(in, c, list, version, settings);
    // A reader that ran out of bytes ends the load. An unknown member costs just this combination,
    // with a message, and the loop carries on.
    if (!in.ok()) return false;
    if (!read) {
      ShowFileError(container->view);
      continue;
    }
    // A combination stored with no members is dropped without a message.
    if (!c.members.empty()) combinations.push_back(std::move(c));
  }
  return true;
}

// ---- The container's image.

uint32_t CLayerContainer::GetSerializedSize(bool withLayers) const {
  // The 59 fixed bytes are the 36 of the header, three 4-byte words, the 8-byte resolution, the
  // name's length byte and its 2-byte terminator. A name of 7 units makes it 73.
  uint64_t size = kImageFixedBytes + 2 * uint64_t(std::min<qsizetype>(calibrationName.size(), kCalibrationNameChars));
  if (withLayers) {
    for (const auto& layer : layers) {
      // The 4 is the combination count, which follows the objects and is there even when it is 0.
      size += kLayerBlockFixedBytes + 4;
      for (const auto& o : layer->objects) size += o->GetRecordSize();
      for (const CCombination& c : layer->combinations) size += CombinationRecordSize(c);
    }
  }
  // Summed in 64 bits and capped, so a huge container cannot wrap round to a small size.
  return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

// Returns an empty vector when a record cannot be written or the sizes disagree; callers test for
// that.
std::vector<uint8_t> CLayerContainer::SerializeToVector(bool withLayers) const {
  const uint32_t size = GetSerializedSize(withLayers);
  std::vector<uint8_t> image;
  image.reserve(size);
  RecordWriter out(image);
  // Reserves the header; its fields are filled in at the end, when the body is complete.
  out.Block(kImageHeaderBytes);
  out.U32(withLayers ? uint32_t(layers.size()) : 0);
  out.I32(withLayers ? currentIndex : -1);
  out.U32(reserved);
  double r = resolution;
  uint64_t bits = 0;
  std::memcpy(&bits, &r, 8);
  out.U64(bits);
  const QString calibration = CutTo(calibrationName, kCalibrationNameChars);
  // The count includes the terminator: "x10" is written as 4, followed by 8 bytes. The loop fills
  // the first three units and leaves the last as Block made it.
  out.U8(uint8_t(calibration.size() + 1));
  ByteCursor units = out.Block(2 * size_t(calibration.size() + 1));
  for (const QChar ch : calibration) {
    units.U8(uint8_t(ch.unicode()));
    units.U8(uint8_t(ch.unicode() >> 8));
  }
  if (withLayers) {
    for (const auto& layer : layers) {
      out.U32(uint32_t(layer->objects.size()));
      out.U32(layer->bVisible != 0 ? 1 : 0);
      out.Name(layer->name);
      std::vector<Mobj*> list;
      list.reserve(layer->objects.size());
      for (const auto& o : layer->objects) {
        if (!o->WriteRecord(out, 0, 0)) return {};
        list.push_back(o.get());
      }
      out.U32(uint32_t(layer->combinations.size()));
      for (const CCombination& c : layer->combinations) WriteCombinationRecord(out, c, list);
    }
  }
  // A record that wrote other than it counted would leave a lying length field.
  if (image.size() != size) return {};
  // The digest comes last because it covers the length field written just before it.
  win::WriteGuid(ImageVersionGuid(kLatestImageVersion), image.data());
  ByteCursor(image.data() + 32).U32(size);
  WriteDigest(image);
  return image;
}

// The buffer must have room for GetSerializedSize bytes, called with the same flag; its size
// cannot be checked here. Nothing is written to it on failure.
bool CLayerContainer::Serialize(uint8_t* buffer, bool withLayers) const {
  if (buffer == nullptr) return false;
  const std::vector<uint8_t> image = SerializeToVector(withLayers);
  if (image.empty()) return false;
  std::memcpy(buffer, image.data(), image.size());
  return true;
}

// Common end of a load that broke off after the old content was gone: the container is left empty,
// with no current layer.
bool CLayerContainer::FailLoad() {
  Clear();
  SetCurrentLayer(-1);
  ShowDataError(view);
  return false;
}

// Up to the digest check a failure leaves the container as it was. After it the old layers are
// gone, and a failure leaves the container empty.
bool CLayerContainer::LoadFromBuffer(std::span<const uint8_t> image) {
  if (image.data() == nullptr) return false;
  const int version = image.size() >= 16 ? ImageVersionOf(image.first(16)) : 0;
  if (version == 0) {
    ShowFileError(view);
    return false;
  }
  uint32_t length = 0;
  RecordReader head(image.subspan(16));
  // The order matters: the length is compared with the buffer before it is used to cut the span
  // for the digest. Bytes behind the stored length are ignored.
  if (!head.Skip(16) || !head.U32(length) || length < kImageHeaderBytes || length > image.size() ||
      !DigestMatches(image.first(length))) {
    ShowDataError(view);
    return false;
  }
  MeasurementState* state = services.state;
  // The earlier value is kept and put back instead of false, so a load inside an already suspended
  // stretch does not end the suspension.
  const bool wasLoading = state->PaneSuspended;
  state->PaneSuspended = true;
  Clear();
  RecordReader in(image.subspan(kImageHeaderBytes, length - kImageHeaderBytes));
  // FailLoad must come after the flag is restored, so that it runs under the same suspension state
  // as the caller.
  const auto fail = [&] {
    Clear();
    state->PaneSuspended = wasLoading;
    return FailLoad();
  };
  uint32_t count = 0, word = 0;
  int32_t current = -1;
  if (!in.U32(count) || !in.I32(current) || current < -1 || !in.U32(word)) return fail();
  reserved = word;
  // Images before version 5 carry no resolution, and the container keeps the one it has.
  if (version >= 5) {
    uint64_t bits = 0;
    if (!in.U64(bits)) return fail();
    std::memcpy(&resolution, &bits, 8);
  }
  if (version >= 22) {
    uint8_t units = 0;
    std::string_view text;
    if (!in.U8(units) || !in.View(2 * size_t(units), text)) return fail();
    QString calibration;
    // View has already consumed all stored units, so stopping at 31 or at a NUL does not shift the
    // layers that follow.
    for (size_t i = 0; i < units && calibration.size() < kCalibrationNameChars; ++i) {
      const char16_t u = char16_t(uint8_t(text[2 * i]) | uint8_t(text[2 * i + 1]) << 8);
      if (u == 0) break;
      calibration.append(QChar(u));
    }
    calibrationName = calibration;
  }
  // The smallest possible layer block: 284 bytes in version 1, 72 in version 2, 136 from version 3
  // on. It bounds the layer count before memory is reserved.
  const uint32_t blockBytes = version == 1 ? 8 + 64 + 212 : version == 2 ? 8 + 64 : 8 + 128;
  if (count > in.remaining() / blockBytes) return fail();
  layers.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CLayer> layer = NewLayer();
    if (!layer->ReadLayerBlock(in, uint8_t(version))) return fail();
    layers.push_back(std::move(layer));
  }
  // An index past the last layer is no error; the container then has no current layer.
  if (current >= 0 && size_t(current) < layers.size()) {
    currentLayer = layers[size_t(current)].get();
    currentIndex = current;
  } else {
    currentLayer = nullptr;
    currentIndex = -1;
  }
  // Has to precede the redraw and the Silenced test, or the loaded event would be held back by the
  // load's own suspension.
  state->PaneSuspended = wasLoading;
  Redraw();
  if (!Silenced()) {
    services.active = this;
    NotifyMeasurementPanes(*this, kContainerLoadedEvent, this);
  }
  return true;
}

bool CLayerContainer::LoadFromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowDataError(view);
    return false;
  }
  // Peeking leaves the file position at 0, so the read below gets the image with its header. Just
  // the length at offset 32 is used here; version and digest are left to LoadFromBuffer.
  const QByteArray header = file.peek(kImageHeaderBytes);
  if (header.size() < qsizetype(kImageHeaderBytes)) {
    ShowDataError(view);
    return false;
  }
  const auto* h = reinterpret_cast<const uint8_t*>(header.constData());
  const uint32_t length = uint32_t(h[32]) | uint32_t(h[33]) << 8 | uint32_t(h[34]) << 16 | uint32_t(h[35]) << 24;
  // Checked before the read, so a false length cannot ask for more memory than the file has bytes.
  if (length < kImageHeaderBytes || qint64(length) > file.size()) {
    ShowDataError(view);
    return false;
  }
  const QByteArray image = file.read(length);
  if (image.size() != qsizetype(length)) {
    ShowDataError(view);
    return false;
  }
  return LoadFromBuffer({reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size())});
}

bool CLayerContainer::WriteImageFile(const QString& path) const {
  const std::vector<uint8_t> image = SerializeToVector(true);
  QSaveFile file(path);
  // Without the fallback, a folder that refuses the temporary file makes the write fail; with it,
  // the existing file would be overwritten in place and could be lost halfway.
  file.setDirectWriteFallback(false);
  // The chain stops at the first failure, so an empty image does not even open the file, and the
  // old file is replaced by commit alone.
  const bool written = !image.empty() && file.open(QIODevice::WriteOnly) &&
                       file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size())) ==
                           qint64(image.size()) &&
                       file.commit();
  if (written) return true;
  file.cancelWriting();
  ShowMessageBox(view, xlate_qstring("ids_erropenfile") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                 MessageIcon::Error);
  return false;
}

void CLayerContainer::ExportToFile() {
  const QString filter = QStringLiteral("Measurement File (*.msm);;%1 (*)").arg(xlate_qstring("ids_allfiles"));
  QFileDialog dialog(view, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("msm"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The result can be dropped, since WriteImageFile shows its own error message.
  WriteImageFile(dialog.selectedFiles().front());
}

}  // namespace kestrix
