// The view's pictures with their measurements burnt in: Merge to Image and the
// renderings that saving, capturing and the manual count export take.
#include <QPainter>

#include "imaging/image_info.h"
#include "profile_store.h"
#include "view/export_options_dialog.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

// The picture to render: the view's own, or for a live view without one a fresh grab
// (empty when the grab fails).
struct RenderSource {
  // Null means there is nothing to render; both renderers test for it before anything else.
  const Dib* picture = nullptr;
  Dib grabbed;
  bool captured = false;
};

// A picture held by the view wins, even on a live view, and keeps the caller's captured flag. Only
// a live view without one grabs a frame, which then counts as captured.
RenderSource SourceOf(CScopeView& view, const Dib& own, bool captured) {
  RenderSource source;
  if (view.HasImage()) {
    source.picture = &own;
    source.captured = captured;
    return source;
  }
  const auto& grab = view.Services().liveMouse.grab;
  if (!IsLiveKind(view.Kind()) || !grab) return source;
  source.grabbed = grab(&view);
  if (source.grabbed.empty()) return source;
  source.picture = &source.grabbed;
  source.captured = true;
  return source;
}

// The capture record of the rendered picture: the view's metadata, a grab's cleared.
void CaptureInfoOf(const RenderSource& source, const ImageInfo& viewInfo, CaptureInfo* out) {
  if (out == nullptr) return;
  *out = CaptureInfo{};
  if (source.grabbed.empty()) CopyImageInfoToCaptureInfo(*out, &viewInfo);
}

}  // namespace

// Returns an empty Dib when there is no picture or the options question is cancelled. By a cancel,
// captured and info are already filled, whereas resolution is written only on success.
Dib CScopeView::RenderWithMeasurements(double* resolution, const OverlayOptions* options, CaptureInfo* info,
                                       bool* captured) {
  const RenderSource source = SourceOf(*this, picture_, captured_);
  if (source.picture == nullptr) return {};
  if (captured) *captured = source.captured;
  CaptureInfoOf(source, info_, info);
  const ViewServices& s = services();
  OverlayOptions chosen;
  if (options) {
    chosen = *options;
  } else if (s.capture.exportOptions) {
    const int objects = s.layerMenu.objectTotal ? s.layerMenu.objectTotal(this) : 0;
    // The dialog is wanted only if there are objects to burn in and ShowDlg is not 0; a missing
    // profile counts as 1. The hook is called even when show is false, for example with ShowDlg 1
    // and no objects, and supplies the options then too.
    const bool show = (s.profile ? s.profile->GetProfileInt("ExportOptions", "ShowDlg", 1) : 1) != 0 && objects > 0;
    const std::optional<OverlayOptions> asked = s.capture.exportOptions(this, int(source.picture->height()), show);
    if (!asked) return {};
    chosen = *asked;
  }
  Dib out = RenderPictureWithOverlay(*source.picture, chosen, [this](QPainter& painter, const OverlayOptions& o) {
    if (services().capture.draw) services().capture.draw(this, painter, o);
  });
  if (resolution) *resolution = resolution_;
  return out;
}

// Draws the count marks alone, with default overlay options, not the measurements that
// capture.draw adds. Cancelling the dialog returns an empty Dib.
Dib CScopeView::RenderManualCountExport(bool* captured, CaptureInfo* info) {
  const RenderSource source = SourceOf(*this, picture_, captured_);
  if (source.picture == nullptr) return {};
  if (captured) *captured = source.captured;
  CaptureInfoOf(source, info_, info);
  CManualCountExportDlg dialog(int(source.picture->height()), services().profile, this);
  if (dialog.Run() != QDialog::Accepted) return {};
  const int size = dialog.result;
  const int weight = ExportFontWeight(dialog.weight);
  return RenderPictureWithOverlay(*source.picture, OverlayOptions{}, [this, size, weight](QPainter& painter,
                                                                                       const OverlayOptions&) {
    if (services().layerMenu.drawCountMarks) services().layerMenu.drawCountMarks(this, painter, size, weight);
  });
}

// The result goes to the openPicture hook as a new picture and picture_ keeps its pixels. Passing
// null options lets the export options hook choose them. False means nothing was rendered, the
// hook is unset, or it reported failure.
bool CScopeView::MergeToImage() {
  double resolution = 0;
  CaptureInfo info;
  bool captured = false;
  Dib rendered = RenderWithMeasurements(&resolution, nullptr, &info, &captured);
  if (!rendered) return false;
  const auto& open = services().layerMenu.openPicture;
  return open && open(std::move(rendered), info, captured, resolution);
}

}  // namespace kestrix
