// Taking pictures into a view: opening a path or URL, attaching a picture in
// memory, the window title and the undo store's callbacks.
#include <QCoreApplication>
#include <cmath>
#include <cstring>

#include "foundation/message_box_sink.h"
#include "imaging/fits_files.h"
#include "imaging/memory_budget.h"
#include "imaging/ser_reader.h"
#include "imaging/tft_reader.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "view/open_path.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "xlate.h"

namespace kestrix {

namespace {

// Resolutions below this, 0 and negative values included, count as no calibration, and the view
// keeps the one it has.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

QString Text(const char* key) { return QString::fromUtf8(xlate_string(key)); }

// The TFT reader's view of a view.
class TftSink final : public TftViewSink {
 public:
  // The sink holds references, so the view, services and buffer must outlive it. The picture waits
  // in the sink until the reader has finished, while zoom and resolution go to the view at once.
  TftSink(CScopeView& view, ViewServices& services, std::vector<uint8_t>& measurement)
      : view_(view), services_(services), measurement_(measurement) {}
  uint32_t form = 0;
  double containerResolution = 0;

  void SetTftForm(uint32_t f) override { form = f; }
  void ClearImageInfo() override {}
  TftZoom CalcFitZoom(int width, int height) override {
    if (!services_.fitZoom) return {};
    const ZoomRatio z = services_.fitZoom(width, height);
    return {z.numerator, z.denominator};
  }
  void SetZoom(TftZoom zoom) override { view_.SetZoom(zoom.numerator, zoom.denominator); }
  void TakeDib(Dib dib) override { picture = std::move(dib); }
  void UpdateImageLayout(uint32_t) override {}
  void LoadFromCFile(ByteSource& file, uint64_t offset) override { ReadRest(file, offset); }
  void LoadFromFile(ByteSource& file, uint64_t offset) override { ReadRest(file, offset); }
  // Copies the bytes and returns the view's resolution after the block is loaded, or 0 when the
  // block is empty, refused or has no loader.
  double LoadFromBuffer(const uint8_t* data, size_t size) override {
    measurement_.assign(data, data + size);
    return Load();
  }
  void SetResolution(double resolution) override { view_.SetResolution(resolution); }

  Dib picture;

 private:
  void ReadRest(ByteSource& file, uint64_t offset) {
    const std::optional<uint64_t> size = file.Size();
    // The offset is tested before the subtraction, which would wrap to a huge number if the offset
    // lay past the end. A rest above the memory budget is left unread.
    if (!size || offset >= *size || *size - offset > ImageMemoryBudget()) return;
    measurement_.resize(size_t(*size - offset));
    const std::optional<size_t> got = file.ReadAt(offset, measurement_.data(), measurement_.size());
    // A short read drops the whole block, so a partly filled one does not reach the loader.
    if (!got || *got != measurement_.size()) {
      measurement_.clear();
      return;
    }
    Load();
  }
  double Load() {
    if (measurement_.empty() || !services_.measurement.loadBlock) return 0;
    return services_.measurement.loadBlock(&view_, measurement_) ? view_.Resolution() : 0;
  }
  CScopeView& view_;
  ViewServices& services_;
  std::vector<uint8_t>& measurement_;
};

}  // namespace

void CScopeView::FitZoomFor(int width, int height) {
  const ZoomRatio z = services().fitZoom ? services().fitZoom(width, height) : ZoomRatio{1, 1};
  SetZoom(z.numerator, z.denominator);
}

// Shows a box for non-empty text and queues the frame's close. Queued, the close runs from the
// event loop, after the failing open has returned through the view.
void CScopeView::FailOpen(const QString& text) {
  if (!text.isEmpty()) ShowMessageBox(this, text, MessageIcon::Warning);
  if (frame_) QMetaObject::invokeMethod(frame_, &QWidget::close, Qt::QueuedConnection);
}

void CScopeView::SetDefaultArea() {
  const float w = float(picture_.width());
  const float h = float(picture_.height());
  defaultArea_ = {w / 3, h / 3, w - w / 3, h - h / 3};
}

// The history must exist before it can be shown or take a step. Callers put the picture and
// measurements in place first, since the first step records the opened state.
void CScopeView::StartHistory(const QString& title) {
  UndoStore* store = TheUndoStore();
  if (!store) return;
  store->CreateUndoHistory(title.toStdString(), this, MakeUndoCallbacks());
  store->ShowUndoHistory(this);
  store->PushUndoStep(this, xlate_string("ids_open"), &picture_, kUndoSnapshot, 0);
}

// On false, FailOpen has already run, so callers just return. On true the view has its picture,
// info_ and layout.
bool CScopeView::OpenThroughRastio(const QString& path) {
  ImageInfo info;
  // Zeroed so that errorText is empty and measurementBlock null even when a cancelled fetch means
  // the library is not called.
  std::memset(&info, 0, sizeof info);
  // Asks the library for a measurement block stored in the file.
  if (services().edition == Edition::kStandard) info.measurementSize = 1;
  BITMAPINFOHEADER* block = nullptr;
  if (isUrl_) {
    std::vector<uint8_t> body;
    const UrlFetch fetched =
        services().fetchUrl ? services().fetchUrl(this, path.toStdString(), body) : UrlFetch::kCancelled;
    if (fetched == UrlFetch::kFailed) {
      FailOpen(QString());  // the transfer's own text was the one box
      return false;
    }
    // A cancelled fetch or an empty body leaves block null and ends in the common open failure
    // below.
    if (fetched == UrlFetch::kFetched && !body.empty()) block = Rastio_OpenMemory(body.data(), body.size(), &info);
  } else {
    block = Rastio_Open(path.toStdString().c_str(), &info);
  }
  Dib picture = TakeLibraryPicture(block, ImageMemoryBudget());
  if (picture) {
    // The size is read here because the next line moves the picture away.
    FitZoomFor(int(picture.width()), int(picture.height()));
    picture_ = std::move(picture);
    if (info.measurementBlock && info.measurementSize != 0 && services().measurement.loadBlock) {
      const auto* bytes = static_cast<const uint8_t*>(info.measurementBlock);
      services().measurement.loadBlock(this, std::vector<uint8_t>(bytes, bytes + info.measurementSize));
    }
    // Set after the block is loaded, so the file's own resolution has the last word.
    if (info.resolution >= kDoubleEpsilon) resolution_ = info.resolution;
  }
  // The loader got a copy, so the block is freed whether or not it was used. The pointer is
  // cleared before info goes into info_, which would otherwise keep a freed address.
  if (info.measurementBlock) Rastio_Free(info.measurementBlock);
  info.measurementBlock = nullptr;
  info.measurementSize = 0;
  // The record a later save starts from: the file's format and metadata.
  if (picture_) {
    info_ = info;
    std::memset(info_.errorText, 0, sizeof info_.errorText);
  }
  UpdateImageLayout(255);
  if (!HasImage()) {
    QString text = Text("ids_erropenfile");
    // The length is bounded because the text may fill the array with no terminator.
    const QString error = QString::fromUtf8(info.errorText, qsizetype(strnlen(info.errorText, sizeof info.errorText)));
    if (!error.isEmpty()) text += QStringLiteral("\r\n") + error;
    FailOpen(text + QStringLiteral("\r\n") + path);
    return false;
  }
  flags_ |= kOpenedFlag;
  return true;
}

// Returns 1 with a picture, history and default area in place, else 0. The old picture and record
// go first, and path_ and isUrl_ are set before the title and the reader choice, which depend on
// them.
int CScopeView::OnOpenPath(const QString& path) {
  if (path.isEmpty()) return 0;
  DropPicture();
  std::memset(&info_, 0, sizeof info_);
  hasFile_ = true;
  isUrl_ = services().isUrl && services().isUrl(path);
  path_ = path;
  UpdateTitle();
  const Edition edition = services().edition;
  const std::string local = path.toStdString();
  switch (ChooseReader(path, edition, isUrl_)) {
    case PathReader::kSer: {
      auto ser = std::make_unique<SerFile>();
      const int result = SerOpen(local, *ser);
      if (result < 0) {
        FailOpen(Text(result == kSerBadFile      ? "ids_errorfile"
                      : result == kSerUnsupported ? "ids_unsupportformat"
                                                  : "ids_erropenfile"));
        return 0;
      }
      Dib frame = SerReadFrame(*ser, kSerFirst);
      if (frame) {
        FitZoomFor(int(frame.width()), int(frame.height()));
        picture_ = std::move(frame);
        UpdateImageLayout(255);
        flags_ |= kOpenedFlag;
        if (auto* scopeFrame = qobject_cast<CScopeFrame*>(frame_)) scopeFrame->ShowSlider(int(ser->frameCount()));
      }
      // ser_ keeps the file object past this call; it is moved last because the frame count is
      // still read through the local pointer.
      ser_ = std::move(ser);
      break;
    }
    case PathReader::kFits: {
      Dib fits = OpenFitsImage(local);
      if (fits) {
        FitZoomFor(int(fits.width()), int(fits.height()));
        picture_ = std::move(fits);
        UpdateImageLayout(255);
        flags_ |= kOpenedFlag;
        break;
      }
      // A FITS file the own reader refuses gets a second try from the image-file library.
      if (!OpenThroughRastio(path)) return 0;
      break;
    }
    case PathReader::kTft: {
      std::vector<uint8_t> measurement;
      TftSink sink(*this, services(), measurement);
      std::string message;
      // Success without a picture counts as failure; an empty message then closes the frame
      // without a box.
      if (!OpenTftFile(sink, local, message, edition) || !sink.picture) {
        FailOpen(QString::fromStdString(message));
        return 0;
      }
      picture_ = std::move(sink.picture);
      tftCompress_ = int(sink.form);
      // The other fields stay zero from the clearing above.
      info_.SetFormatNumber(RASTIO_FMT_TFT);
      UpdateImageLayout(255);
      break;
    }
    case PathReader::kRastio:
      if (!OpenThroughRastio(path)) return 0;
      break;
  }
  if (!HasImage()) return 0;
  if (services().fileRead) services().fileRead(path);
  StartHistory(path);
  SetDefaultArea();
  return 1;
}

// The zoom comes denominator first: 2, 3 shows at 3:2, and a 0 in either asks for a fit. Returns
// the view's own picture, which the caller must not free, or null when the given one is empty.
const Dib* CScopeView::AttachImage(Dib picture, std::vector<uint8_t> measurementBlock, int zoomDenominator,
                                   int zoomNumerator, const QString& path, bool captured, double resolution) {
  if (path.isEmpty()) {
    name_ = NextAutoName(&imageNumber_);
    path_.clear();
    hasFile_ = false;
  } else if (path.startsWith(QLatin1Char('*'))) {
    // "*Stack result" becomes the name "Stack result", with no file behind it.
    name_ = path.mid(1);
    path_.clear();
    hasFile_ = false;
  } else {
    path_ = path;
    name_ = TitleOfPath(path, false);
    // A name with no dot is taken as a title, not a file.
    hasFile_ = name_.contains(QLatin1Char('.'));
  }
  UpdateTitle();
  captured_ = captured;
  if (resolution >= kDoubleEpsilon) resolution_ = resolution;
  picture_ = std::move(picture);
  DropImageCaches();
  if (zoomNumerator != 0 && zoomDenominator != 0) {
    SetZoom(zoomNumerator, zoomDenominator);
  } else if (HasImage()) {
    FitZoomFor(int(picture_.width()), int(picture_.height()));
  }
  // The measurements come first: the opening step keeps them.
  if (!measurementBlock.empty() && services().edition == Edition::kStandard && services().measurement.loadBlock) {
    services().measurement.loadBlock(this, measurementBlock);
  }
  if (HasImage()) StartHistory(name_);
  UpdateImageLayout(255);
  if (kind_ == kImageKind || kind_ == kStitchKind || kind_ == kEdfKind) SetModified(true);
  if (!HasImage()) return nullptr;
  SetDefaultArea();
  return &picture_;
}

// name_ is worked out again from path_ when there is one; otherwise the name given on attaching
// stays.
void CScopeView::UpdateTitle() {
  if (IsLiveKind(kind_)) return;
  if (!path_.isEmpty()) name_ = TitleOfPath(path_, isUrl_);
  emit TitleChanged();
  if (!frame_) return;
  const bool modified = (flags_ & kPictureModified) != 0 ||
                        (services().edition == Edition::kStandard && (flags_ & kMeasurementsModified) != 0);
  frame_->setWindowTitle(modified ? name_ + QLatin1Char('*') : name_);
}

// The callbacks capture this view, so the history must not call them once it is destroyed. Apply
// and revert return 1 when the step was handled and 0 when there is no picture to take.
UndoCallbacks CScopeView::MakeUndoCallbacks() {
  UndoCallbacks callbacks;
  callbacks.apply = [this](void*, const UndoStep& step) {
    if (step.kind != kUndoSnapshot && step.kind != kUndoMeasurements) return 1;  // the counting part's steps
    // The measurements as they were when the step was taken.
    if (!step.measurements.empty() && services().measurement.restoreImage)
      services().measurement.restoreImage(this, step.measurements);
    if (step.kind == kUndoMeasurements) {
      viewport()->update();
      return 1;
    }
    if (step.data.empty()) return 0;
    // A clone, because the store keeps its step and may apply it again.
    Dib copy = step.data.clone();
    if (copy) picture_ = std::move(copy);
    // A crop's step carries where its picture lies in the opened one.
    cropOrigin_ = {step.originX, step.originY};
    if (kind_ == kImageKind || kind_ == kStitchKind || kind_ == kEdfKind) SetModified(true);
    UpdateImageLayout(255);
    return 1;
  };
  callbacks.revert = [this](void*, const Dib* data) {
    if (!data || data->empty()) return 0;
    Dib copy = data->clone();
    // Checked before the move, so a failed copy leaves the current picture alone.
    if (!copy) return 0;
    picture_ = std::move(copy);
    UpdateImageLayout(255);
    if (kind_ == kImageKind || kind_ == kStitchKind || kind_ == kEdfKind) SetModified(true);
    return 1;
  };
  callbacks.snapshot = [this](void*) { return picture_.clone(); };
  callbacks.measurements = [this](void*) {
    const auto& image = services().measurement.image;
    return image ? image(this) : std::vector<uint8_t>{};
  };
  return callbacks;
}

}  // namespace kestrix
