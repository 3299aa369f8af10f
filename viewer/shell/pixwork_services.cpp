#include "pixwork_services.h"

#include <atomic>
#include <cstdlib>

#include "app.h"
#include "pixwork/pixwork.h"

namespace kestrix {
namespace {

struct StitchProgress {
  const std::function<void(int)>* progress;
  const std::function<bool()>* cancelled;
  std::atomic<int>* flag;
};

void ForwardProgress(void* context, int percent) {
  auto* p = static_cast<StitchProgress*>(context);
  p->flag->store((*p->cancelled)() ? 1 : 0, std::memory_order_relaxed);
  (*p->progress)(percent);
}

}  // namespace

Dib PixworkStitch(const StitchOptions& o, std::vector<Dib>& copies, const std::function<void(int)>& progress,
                  const std::function<bool()>& cancelled) {
  std::vector<const BITMAPINFOHEADER*> pictures;
  for (const Dib& d : copies) pictures.push_back(reinterpret_cast<const BITMAPINFOHEADER*>(d.data()));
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
  for (const Dib* d : pictures) blocks.push_back(d ? reinterpret_cast<const BITMAPINFOHEADER*>(d->data()) : nullptr);
  return Dib::adopt(pxop_hdr(blocks.data(), int(blocks.size())));
}

void StartPixwork(AppState& state) { pxop_init(std::malloc, &state.pixwork_feeds); }

}  // namespace kestrix
