// Processing several open images at once: which open images each operation takes
// (stitching and HDR, focus stacking, the mosaic), their common calibration, and the
// stitching job that runs on its own thread with private copies of the pictures.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "processing_job_context.h"

namespace kestrix {

// What an operation needs of one open image view.
struct OpenImageEntry {
  std::string title;
  const Dib* picture = nullptr;  // null: the view has no picture
  double resolution = 0;
  bool captured = false;
};

enum class SelectionRule {
  StitchOrHdr,  // the first picture of 8, 24 or deep bits fixes the bit count for the rest
  Edf,          // 24-bit pictures
  Mosaic,       // pictures that are not deep colour
};

// Indices of the views the rule takes, in view order.
std::vector<size_t> CollectCandidates(const std::vector<OpenImageEntry>& views, SelectionRule rule);
// The candidates' resolution when all are equal, else 0 (uncalibrated).
double CommonResolution(const std::vector<OpenImageEntry>& views, const std::vector<size_t>& candidates);
// Set only when every candidate was captured.
bool AllCaptured(const std::vector<OpenImageEntry>& views, const std::vector<size_t>& candidates);

struct StitchOptions {
  int direction = 0;            // 0..2
  int match_confidence = 30;    // 1..100
  int confidence_threshold = 50;  // 1..100
  int match_strength = 50;      // 0..100
  int blend_strength = 50;      // 0..100
  int warp_type = 0;            // 0..6
  int feature = 0;              // left at 0 by the option pages
  int seam_finder = 0;          // 0..3
  int exposure_compensation = 0;  // 0..2
  int bundle_adjustment = 0;    // 0..1
};

// The stitching library's entry: the copies in order, a progress callback (percent)
// and the cancel question it polls. Answers the result or an empty Dib.
using StitchFunction = std::function<Dib(const StitchOptions&, std::vector<Dib>& copies,
                                         const std::function<void(int)>& progress,
                                         const std::function<bool()>& cancelled)>;

// A stitching job. Held by std::shared_ptr: the command, the progress dialog and the
// worker each hold a reference; the worker hands its own to the main frame's message
// 1155 when it ends (HandOver, which must pass the reference on, never drop it on the
// worker), so whichever of the three lets go last deletes it, on the user-interface
// thread; the deletion waits for the worker's last steps. The worker writes `result`
// before the hand-over; the user-interface thread reads it only after the message.
class StitchImageContext : public ProcessingJobContext, public std::enable_shared_from_this<StitchImageContext> {
 public:
  using HandOver = std::function<void(std::shared_ptr<StitchImageContext>)>;

  // Copies the pictures; null when a picture is missing or cannot be copied, or no
  // hand-over is given.
  static std::shared_ptr<StitchImageContext> Create(const std::vector<const Dib*>& pictures, StitchOptions options,
                                                    bool captured, double resolution, StitchFunction stitch,
                                                    HandOver hand_over);
  ~StitchImageContext();

  // Takes the worker's reference and starts it; false (reference given back) when no
  // thread could be made.
  bool StartWorker();
  // For a progress dialog that starts the worker itself once it can receive its posts:
  // the worker's reference is taken before, and given back when no thread was made.
  void TakeWorkerReference() { worker_reference_ = shared_from_this(); }
  void GiveBackWorkerReference() { worker_reference_.reset(); }

  Dib result;
  const StitchOptions options;
  const bool captured;
  const double resolution;
  // Called once, from the destructor (tests count deletions with it).
  std::function<void()> on_destroyed;

 private:
  StitchImageContext(std::vector<Dib> copies, StitchOptions options, bool captured, double resolution,
                     StitchFunction stitch, HandOver hand_over);
  void Work();

  std::vector<Dib> copies_;
  StitchFunction stitch_;
  HandOver hand_over_;
  std::shared_ptr<StitchImageContext> worker_reference_;  // the worker's, until handed over
};

}  // namespace kestrix
