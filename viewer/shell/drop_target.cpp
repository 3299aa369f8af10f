/*
 * Decides what a drag may drop here and turns a drop into work. DragOverEffect answers while the
 * drag moves, and PlanFileDrop sorts the dropped paths into messages; both judge a file by its
 * name through the same helpers. A live view's drag takes another path: MakeLiveDragData packs its
 * id, DropPrivatePayload reads it back, and LiveViewRegistry queues the command if the id is still
 * registered.
 */
#include "drop_target.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

#include <cstring>

#include "open_documents.h"
#include "rastio/rastio.h"

namespace kestrix {

namespace {

constexpr int kOpenPath = 1125;
constexpr int kPlayVideo = 1428;

// The editions do not share their own types: under astronomy a .tft file is taken only if Rastio
// knows the extension.
bool OwnFile(const QString& name, Edition edition) {
  if (edition == Edition::kAstronomy) {
    return name.endsWith(QLatin1String(".ser"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".fit"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".fits"), Qt::CaseInsensitive);
  }
  return name.endsWith(QLatin1String(".tft"), Qt::CaseInsensitive);
}

bool RastioFile(const QString& name) { return Rastio_GetExtFmt(name.toUtf8().constData()) != 0; }

}  // namespace

QStringList ReadUriListPayload(const QByteArray& payload) {
  QStringList files;
  for (QByteArray line : payload.split('\n')) {
    // Lines of a URI list end in CR LF, so trimming removes the CR left by the split; lines
    // starting with # are comments in that format.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) continue;
    // "file:name" without a folder would be read relative to wherever the program runs.
    const QString path = url.toLocalFile();
    // A NUL decoded from the URL would cut the path short in calls that take C strings.
    if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0))) files << path;
  }
  return files;
}

std::optional<uint64_t> ReadPrivatePayload(const QByteArray& payload) {
  if (payload.size() < kMinPrivatePayload) return std::nullopt;
  uint64_t id = 0;
  // Reads from byte 7 down to byte 0, so the bytes 02 01 followed by zeros give 258. The cast
  // keeps bytes of 0x80 and above from being sign-extended over the rest of the id.
  for (int i = 7; i >= 0; --i) id = id << 8 | uint8_t(payload[i]);
  return id;
}

QByteArray MakePrivatePayload(uint64_t view_id, bool still) {
  // 16 bytes, zeroed. Setting byte 8 alone is enough for the 32-bit little-endian flag, since
  // bytes 9 to 11 stay 0.
  QByteArray payload(kMinPrivatePayload + 4, '\0');
  for (int i = 0; i < 8; ++i) payload[i] = char(view_id >> (8 * i));
  payload[8] = still ? 1 : 0;
  return payload;
}

// The object has no parent, so the caller owns it until it hands it to a drag.
QMimeData* MakeLiveDragData(uint64_t view_id, bool still) {
  auto* data = new QMimeData;
  data->setData(QLatin1String(kPrivateDragMime), MakePrivatePayload(view_id, still));
  return data;
}

const QStringList& VideoFilePatterns() {
  static const QStringList patterns = {"*.wmv", "*.asf", "*.avi", "*.mp4",  "*.m4v", "*.3gp",
                                       "*.3g2", "*.3gp2", "*.3gpp", "*.mov", "*.mkv", "*.flv",
                                       "*.rm",  "*.rmvb", "*.264", "*.h264", "*.265", "*.h265"};
  return patterns;
}

bool IsVideoFileName(const QString& name) {
  // Dropping the asterisk turns "*.mp4" into the suffix ".mp4", which also matches "CLIP.MP4".
  for (const QString& p : VideoFilePatterns())
    if (name.endsWith(p.mid(1), Qt::CaseInsensitive)) return true;
  return false;
}

bool DropTakesFile(const QString& name, const DragState& state) {
  return OwnFile(name, state.edition) || RastioFile(name) || (!state.live_frame && IsVideoFileName(name));
}

// The first format found decides alone. A file list without a usable file answers None even if the
// same drag also carries a bitmap.
DropEffect DragOverEffect(const QMimeData* data, const DragState& state) {
  if (!data || state.modal || state.thumbnail_dragging) return DropEffect::None;
  if (data->hasFormat(QStringLiteral("text/uri-list"))) {
    // One usable file is enough to accept the whole list; PlanFileDrop later skips those it cannot
    // place.
    for (const QString& file : ReadUriListPayload(data->data(QStringLiteral("text/uri-list"))))
      if (DropTakesFile(file, state)) return DropEffect::Move;
    return DropEffect::None;
  }
  if (data->hasFormat(QStringLiteral("image/bmp")))
    return ClipboardPackedDib(data).isEmpty() ? DropEffect::None : DropEffect::Copy;
  if (data->hasFormat(QStringLiteral("image/svg+xml"))) return DropEffect::Copy;
  if (data->hasFormat(QLatin1String(kPrivateDragMime))) return DropEffect::Copy;
  return DropEffect::None;
}

std::vector<DropPost> PlanFileDrop(const QStringList& files, Edition edition) {
  std::vector<DropPost> posts;
  QStringList seen;
  for (const QString& file : files) {
    // Compares whole paths with case. In the standard edition "/a.tft", "/b.tft", "/a.tft" gives
    // two posts, in that order.
    if (seen.contains(file)) continue;
    int message = 0;
    // Tested before the video patterns, so a name that fits both is opened as an image.
    if (OwnFile(file, edition) || RastioFile(file)) {
      message = kOpenPath;
    } else if (IsVideoFileName(file)) {
      message = kPlayVideo;
    }
    if (message == 0) continue;
    seen << file;
    posts.push_back({message, file});
  }
  return posts;
}

uint64_t LiveViewRegistry::Register(CommandSink sink) {
  // Ids start at 1 and are not handed out again, so a drag from a closed view cannot reach a newer
  // one.
  const uint64_t id = next_id_++;
  views_[id] = std::move(sink);
  return id;
}

void LiveViewRegistry::Unregister(uint64_t id) { views_.erase(id); }

bool LiveViewRegistry::PostCommand(uint64_t id, int command) const {
  const auto found = views_.find(id);
  if (found == views_.end()) return false;
  // The queued call holds its own copy, so erasing the map entry meanwhile does not harm it. The
  // sink may therefore still run after Unregister, and what it captures must allow for that.
  CommandSink sink = found->second;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [sink, command] { sink(command); }, Qt::QueuedConnection);
  return true;
}

bool DropPrivatePayload(const QMimeData* data, const LiveViewRegistry& views) {
  if (!data || !data->hasFormat(QLatin1String(kPrivateDragMime))) return false;
  const std::optional<uint64_t> id = ReadPrivatePayload(data->data(QLatin1String(kPrivateDragMime)));
  // True means the command was queued, not that it has run. A payload that is too short or an
  // unknown id gives false.
  return id && views.PostCommand(*id, kCaptureImageCmd);
}

}  // namespace kestrix
