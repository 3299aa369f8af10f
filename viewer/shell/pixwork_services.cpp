/*
 * Turns the viewer's pictures, points and callbacks into the plain pointers pixwork's calls take,
 * and adopts the bitmaps that come back as Dibs. Stitching and HDR are single calls that borrow
 * their inputs. Segmentation runs over several calls: the start hook returns a handle as an
 * int64_t, 0 meaning none, and the split, colour and end hooks turn it back into a pointer.
 */
#include "pixwork_services.h"

#include <atomic>
#include <cstdlib>

#include "app.h"
#include "pixwork/pixwork.h"
#include "view/scope_view.h"
#include "view/view_services.h"

namespace kestrix {
namespace {

// Borrowed pointers to PixworkStitch's arguments and its local flag, so a context is good only
// until that call returns.
struct StitchProgress {
  const std::function<void(int)>* progress;
  const std::function<bool()>* cancelled;
  std::atomic<int>* flag;
};

void ForwardProgress(void* context, int percent) {
  auto* p = static_cast<StitchProgress*>(context);
  // The cancel answer is stored before progress is reported. Relaxed order is enough, as the flag
  // guards no other data.
  p->flag->store((*p->cancelled)() ? 1 : 0, std::memory_order_relaxed);
  (*p->progress)(percent);
}

}  // namespace

Dib PixworkStitch(const StitchOptions& o, std::vector<Dib>& copies, const std::function<void(int)>& progress,
                  const std::function<bool()>& cancelled) {
  std::vector<const BITMAPINFOHEADER*> pictures;
  // These point into the copies' own bytes, so the copies must stay unchanged until the stitch
  // returns.
  for (const Dib& d : copies) pictures.push_back(reinterpret_cast<const BITMAPINFOHEADER*>(d.data()));
  // A job cancelled before the start passes in a flag that is already 1, without waiting for a
  // progress call.
  std::atomic<int> flag{cancelled() ? 1 : 0};
  StitchProgress context{&progress, &cancelled, &flag};
  BITMAPINFOHEADER* block =
      pxop_stitch(o.warp_type, o.feature, o.seam_finder, o.exposure_compensation, o.bundle_adjustment,
                  o.match_confidence, o.confidence_threshold, o.blend_strength, o.match_strength, pictures.data(),
                  int(pictures.size()), o.direction, ForwardProgress, &context, &flag);
  return Dib::adopt(block);
}

Dib PixworkHdr(const std::vector<const Dib*>& pictures) {
  std::vector<const BITMAPINFOHEADER*> blocks;
  // A null picture keeps its place as a null block, so positions and count match the caller's
  // list.
  for (const Dib* d : pictures) blocks.push_back(d ? reinterpret_cast<const BITMAPINFOHEADER*>(d->data()) : nullptr);
  return Dib::adopt(pxop_hdr(blocks.data(), int(blocks.size())));
}

namespace {

BITMAPINFOHEADER* Header(Dib& picture) { return &picture.header(); }

std::vector<PxopPoint> Points(const std::vector<ViewPoint>& points) {
  std::vector<PxopPoint> out;
  out.reserve(points.size());
  for (const ViewPoint& p : points) out.push_back({p.x, p.y});
  return out;
}

}  // namespace

void InstallSegmentationHooks(ViewServices& services, std::function<std::array<int32_t, 4>()> globalOptions) {
  auto& c = services.counting;
  // The options are asked for at each start, so a changed setting reaches the next segmentation.
  // An empty picture gives handle 0.
  c.segmentationInit = [globalOptions = std::move(globalOptions)](const Dib& picture) -> int64_t {
    if (picture.empty()) return 0;
    const std::array<int32_t, 4> options = globalOptions ? globalOptions() : std::array<int32_t, 4>{0, 1, 0, 0};
    return int64_t(reinterpret_cast<intptr_t>(pxop_segm_init(&picture.header(), options.data())));
  };
  c.segmentationFini = [](int64_t segmentation) { pxop_segm_fini(reinterpret_cast<void*>(intptr_t(segmentation))); };
  c.splitAdd = [](int64_t segmentation, const Dib& picture, int serial) {
    // The start mark cuts nothing and no class has run yet, so the rendering it makes
    // is the picture itself: the picture is written with its own bytes only.
    pxop_segm_split_add(reinterpret_cast<void*>(intptr_t(segmentation)), const_cast<BITMAPINFOHEADER*>(&picture.header()),
                        nullptr, 0, serial);
  };
  auto& m = services.mouseCounting;
  m.drawLine = [](Dib& picture, ViewPoint from, ViewPoint to) {
    if (!picture.empty()) pxop_line(Header(picture), from.x, from.y, to.x, to.y, 0, 0, 0);
  };
  m.splitStroke = [](int64_t segmentation, Dib& picture, const std::vector<ViewPoint>& points, int counter) {
    if (segmentation == 0 || picture.empty()) return;
    const std::vector<PxopPoint> line = Points(points);
    pxop_segm_split_add(reinterpret_cast<void*>(intptr_t(segmentation)), Header(picture), line.data(),
                        int32_t(line.size()), counter);
  };
  m.colourAt = [](const CScopeView* view, ViewPoint pixel) {
    // Stays -1, -1, -1 without a view or a segmentation, or when pixwork returns non-zero;
    // `values` is read only after a 0 return.
    std::array<int, 3> rgb{-1, -1, -1};
    int32_t values[3];
    if (view && view->Segmentation() != 0 &&
        pxop_segm_pos(reinterpret_cast<void*>(intptr_t(view->Segmentation())), 1, pixel.x, pixel.y, 0, values) == 0) {
      rgb = {values[0], values[1], values[2]};
    }
    return rgb;
  };
}

void StartPixwork(AppState& state) { pxop_init(std::malloc, &state.pixwork_feeds); }

}  // namespace kestrix
