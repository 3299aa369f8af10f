/*
 * Decides which open images an operation takes and runs a stitching job on private copies of them.
 * The indices from CollectCandidates feed CommonResolution and AllCaptured, while
 * StitchImageContext clones the pictures in Create. StartWorker makes the job hold a reference to
 * itself, and Work fills `result` before passing that reference on through the hand-over.
 */
#include "process_selected.h"

#include <algorithm>
#include <exception>

namespace kestrix {

namespace {

bool Takes(SelectionRule rule, int bits, int fixed_bits) {
  switch (rule) {
    case SelectionRule::StitchOrHdr:
      // Once a picture is taken its depth binds the rest: depths 8, 24, 24 give index 0 alone, and
      // 24, 24, 8 give 0 and 1.
      if (fixed_bits != 0) return bits == fixed_bits;
      return bits == 8 || bits == 24 || DibIsDeepBitCount(bits);
    case SelectionRule::Edf: return bits == 24;
    case SelectionRule::Mosaic: return !DibIsDeepBitCount(bits);
  }
  return false;
}

}  // namespace

std::vector<size_t> CollectCandidates(const std::vector<OpenImageEntry>& views, SelectionRule rule) {
  std::vector<size_t> taken;
  int fixed_bits = 0;
  for (size_t i = 0; i < views.size(); ++i) {
    const Dib* picture = views[i].picture;
    // A null pointer and an empty Dib are both skipped before they can fix the depth, so none, 8,
    // 24, 8 gives indices 1 and 3.
    if (!picture || !*picture) continue;
    const int bits = picture->bitCount();
    if (!Takes(rule, bits, fixed_bits)) continue;
    if (rule == SelectionRule::StitchOrHdr) fixed_bits = bits;
    taken.push_back(i);
  }
  return taken;
}

double CommonResolution(const std::vector<OpenImageEntry>& views, const std::vector<size_t>& candidates) {
  if (candidates.empty()) return 0;
  const double first = views[candidates.front()].resolution;
  const bool same = std::all_of(candidates.begin(), candidates.end(),
                                [&](size_t i) { return views[i].resolution == first; });
  return same ? first : 0;
}

bool AllCaptured(const std::vector<OpenImageEntry>& views, const std::vector<size_t>& candidates) {
  // std::all_of answers true on an empty range, so no candidates must be ruled out first.
  return !candidates.empty() &&
         std::all_of(candidates.begin(), candidates.end(), [&](size_t i) { return views[i].captured; });
}

std::shared_ptr<StitchImageContext> StitchImageContext::Create(const std::vector<const Dib*>& pictures,
                                                               StitchOptions options, bool captured,
                                                               double resolution, StitchFunction stitch,
                                                               HandOver hand_over) {
  if (!stitch || !hand_over) return nullptr;
  std::vector<Dib> copies;
  for (const Dib* p : pictures) {
    if (!p || !*p) return nullptr;
    Dib copy = p->clone();
    if (!copy) return nullptr;
    copies.push_back(std::move(copy));
  }
  // The constructor is private, which std::make_shared could not reach.
  return std::shared_ptr<StitchImageContext>(new StitchImageContext(
      std::move(copies), options, captured, resolution, std::move(stitch), std::move(hand_over)));
}

StitchImageContext::StitchImageContext(std::vector<Dib> copies, StitchOptions options, bool captured,
                                       double resolution, StitchFunction stitch, HandOver hand_over)
    : ProcessingJobContext([this](ProcessingJobContext&) { Work(); }),
      options(options),
      captured(captured),
      resolution(resolution),
      copies_(std::move(copies)),
      stitch_(std::move(stitch)),
      hand_over_(std::move(hand_over)) {}

StitchImageContext::~StitchImageContext() {
  // The worker's last steps touch the base; let them end before anything goes.
  Join();
  if (on_destroyed) on_destroyed();
}

bool StitchImageContext::StartWorker() {
  // Taken before Start because the worker may reach the hand-over before Start returns, and it
  // would then pass on an empty reference.
  TakeWorkerReference();
  try {
    Start();
  } catch (const std::exception&) {
    // With no worker to hand it over, the job's reference to itself would keep it alive for good.
    GiveBackWorkerReference();
    return false;
  }
  return true;
}

void StitchImageContext::Work() {
  result = stitch_(options, copies_, [this](int percent) { Post(percent); }, [this] { return CancelRequested(); });
  // Comes after `result` is written, since the receiver reads it on the strength of the message;
  // the move also ends the job's hold on itself.
  hand_over_(std::move(worker_reference_));
}

}  // namespace kestrix
