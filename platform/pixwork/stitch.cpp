// Panorama stitching over OpenCV's detail pipeline: features, pairwise matches, the
// largest connected set, camera estimation and bundle adjustment, wave correction,
// warping, exposure compensation, seams and blending. The cancel flag is read and the
// progress reported at every checkpoint: between stages and once per picture inside
// the per-picture loops.
#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/ocl.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/autocalib.hpp>
#include <opencv2/stitching/detail/blenders.hpp>
#include <opencv2/stitching/detail/camera.hpp>
#include <opencv2/stitching/detail/exposure_compensate.hpp>
#include <opencv2/stitching/detail/matchers.hpp>
#include <opencv2/stitching/detail/motion_estimators.hpp>
#include <opencv2/stitching/detail/seam_finders.hpp>
#include <opencv2/stitching/detail/util.hpp>
#include <opencv2/stitching/detail/warpers.hpp>
#include <opencv2/stitching/warpers.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

namespace cvd = cv::detail;

// Megapixels of the pictures the features and the seams are computed on.
constexpr double kWorkMegapixels = 0.6;
constexpr double kSeamMegapixels = 0.1;

// Option numbers as the caller passed them. A number without a branch of its own falls to the
// default: plane warper, no seam search, no compensation, ORB features, ray adjuster, no wave
// correction. The two confidences are hundredths, so 30 becomes 0.3.
struct StitchSettings {
  int warpType = 0;
  int feature = 0;
  int seamFinder = 0;
  int exposure = 0;
  int bundleAdjust = 0;
  int matchConfidence = 30;
  int confidenceThreshold = 50;
  int blendStrength = 50;
  int matchStrength = 50;
  int direction = 2;
};

// Carries a cancellation out of the per-picture loops to the handler in pxop_stitch, which turns
// it into a null result; destructors free the pictures on the way.
class Cancelled {};

// Progress and cancellation at the checkpoints.
class Checkpoints {
 public:
  Checkpoints(PixworkProgress progress, void* context, const std::atomic<int>* cancel)
      : progress_(progress), context_(context), cancel_(cancel) {}

  // Reports `percent` (never below an earlier report); throws Cancelled when the flag
  // is set before or by the report.
  void Reach(int percent) {
    // The flag is read on both sides of the report: a call cancelled beforehand makes no report,
    // and a flag set inside the progress callback stops the stitch before the next stage starts.
    CheckFlag();
    last_ = std::max(last_, std::clamp(percent, 0, 100));
    if (progress_ != nullptr) progress_(context_, last_);
    CheckFlag();
  }

  // The checkpoint of picture `i` of `count` within a stage running from `from` to `to`.
  void Picture(int from, int to, int i, int count) { Reach(from + (to - from) * (i + 1) / std::max(count, 1)); }

 private:
  void CheckFlag() const {
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed) != 0) throw Cancelled{};
  }

  PixworkProgress progress_;
  void* context_;
  const std::atomic<int>* cancel_;
  int last_ = 0;
};

cv::Ptr<cv::WarperCreator> WarperFor(int type) {
  switch (type) {
    case 1: return cv::makePtr<cv::CylindricalWarper>();
    case 2: return cv::makePtr<cv::SphericalWarper>();
    case 3: return cv::makePtr<cv::FisheyeWarper>();
    case 4: return cv::makePtr<cv::StereographicWarper>();
    case 5: return cv::makePtr<cv::MercatorWarper>();
    case 6: return cv::makePtr<cv::TransverseMercatorWarper>();
    default: return cv::makePtr<cv::PlaneWarper>();
  }
}

cv::Ptr<cvd::SeamFinder> SeamFinderFor(int type) {
  switch (type) {
    case 1: return cv::makePtr<cvd::VoronoiSeamFinder>();
    case 2: return cv::makePtr<cvd::GraphCutSeamFinder>(cvd::GraphCutSeamFinderBase::COST_COLOR);
    case 3: return cv::makePtr<cvd::GraphCutSeamFinder>(cvd::GraphCutSeamFinderBase::COST_COLOR_GRAD);
    default: return cv::makePtr<cvd::NoSeamFinder>();
  }
}

int CompensatorFor(int type) {
  switch (type) {
    case 1: return cvd::ExposureCompensator::GAIN;
    case 2: return cvd::ExposureCompensator::GAIN_BLOCKS;
    default: return cvd::ExposureCompensator::NO;
  }
}

// True when each camera has a finite positive focal length, a finite principal point and a
// rotation without NaN or infinity. One bad camera makes StitchPictures discard the whole
// adjustment.
bool AllFinite(const std::vector<cvd::CameraParams>& cameras) {
  for (const cvd::CameraParams& c : cameras) {
    if (!std::isfinite(c.focal) || !(c.focal > 0) || !std::isfinite(c.ppx) || !std::isfinite(c.ppy) ||
        !cv::checkRange(c.R)) {
      return false;
    }
  }
  return true;
}

// Scale of the sides that brings a picture to the given megapixels, hence the square root. A 4000
// x 3000 picture gives sqrt(0.6 / 12) = 0.224 for the features and sqrt(0.1 / 12) = 0.091 for the
// seams. The cap of 1 keeps small pictures from being enlarged.
double ScaleFor(const cv::Mat& picture, double megapixels) {
  return std::min(1.0, std::sqrt(megapixels * 1e6 / double(picture.total())));
}

// The stitched picture (8-bit BGR, top-down), or empty when the pictures do not
// connect.
cv::Mat StitchPictures(std::vector<cv::Mat> full, const StitchSettings& s, Checkpoints& checkpoints) {
  const int count = int(full.size());
  // Both scales come from the first picture and apply to all of them, so a single factor converts
  // every camera between scales.
  const double workScale = ScaleFor(full[0], kWorkMegapixels);
  const double seamScale = ScaleFor(full[0], kSeamMegapixels);
  // Cameras are estimated in feature-scale pixels; this factor takes them to seam-scale pixels,
  // 0.091 / 0.224 = 0.41 in the 4000 x 3000 example.
  const double seamWorkAspect = seamScale / workScale;

  // Features.
  cv::Ptr<cv::Feature2D> finder;
  if (s.feature == 1) {
    finder = cv::AKAZE::create();
  } else {
    // The default strength of 50 asks for up to 2500 key points; the clamp keeps the request
    // between 500 and 40500.
    finder = cv::ORB::create(500 + 40 * std::clamp(s.matchStrength, 0, 1000));
  }
  std::vector<cvd::ImageFeatures> features(static_cast<size_t>(count));
  std::vector<cv::Mat> seamPictures(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    cv::Mat work;
    cv::resize(full[size_t(i)], work, cv::Size(), workScale, workScale, cv::INTER_LINEAR_EXACT);
    cvd::computeImageFeatures(finder, work, features[size_t(i)]);
    features[size_t(i)].img_idx = i;
    cv::resize(full[size_t(i)], seamPictures[size_t(i)], cv::Size(), seamScale, seamScale, cv::INTER_LINEAR_EXACT);
    checkpoints.Picture(0, 30, i, count);
  }

  // Matches and the largest connected set.
  std::vector<cvd::MatchesInfo> matches;
  cvd::BestOf2NearestMatcher matcher(false, float(s.matchConfidence) / 100.f);
  matcher(features, matches);
  matcher.collectGarbage();
  checkpoints.Reach(35);
  const float confidenceThreshold = float(s.confidenceThreshold) / 100.f;
  // Shrinks features and matches in place to the kept pictures and returns their old indices. The
  // full and seam pictures must then be filtered in the same order, since the code below pairs
  // them with the cameras by position.
  const std::vector<int> kept = cvd::leaveBiggestComponent(features, matches, confidenceThreshold);
  if (kept.size() < 2) return {};
  {
    std::vector<cv::Mat> keptFull;
    std::vector<cv::Mat> keptSeam;
    for (const int i : kept) {
      keptFull.push_back(full[size_t(i)]);
      keptSeam.push_back(seamPictures[size_t(i)]);
    }
    full.swap(keptFull);
    seamPictures.swap(keptSeam);
  }
  const int n = int(full.size());

  // Cameras.
  std::vector<cvd::CameraParams> cameras;
  cvd::HomographyBasedEstimator estimator;
  if (!estimator(features, matches, cameras)) return {};
  // The bundle adjusters and the warpers need CV_32F rotations, while the estimator produces
  // doubles.
  for (cvd::CameraParams& c : cameras) c.R.convertTo(c.R, CV_32F);
  checkpoints.Reach(40);
  cv::Ptr<cvd::BundleAdjusterBase> adjuster;
  if (s.bundleAdjust == 1) {
    adjuster = cv::makePtr<cvd::BundleAdjusterReproj>();
  } else {
    adjuster = cv::makePtr<cvd::BundleAdjusterRay>();
  }
  adjuster->setConfThresh(confidenceThreshold);
  // Pictures that are shifted rather than turned drive the ray model's focal length
  // towards infinity, and the adjustment fails; their first estimate still fits.
  const std::vector<cvd::CameraParams> estimated = cameras;
  // A failed adjustment can leave some cameras altered, so the complete first estimate is
  // restored.
  if (!(*adjuster)(features, matches, cameras) || !AllFinite(cameras)) cameras = estimated;
  checkpoints.Reach(45);
  std::vector<double> focals;
  for (const cvd::CameraParams& c : cameras) {
    // A restored estimate has not been checked yet, and its focal lengths are about to set the
    // warper's scale.
    if (!std::isfinite(c.focal) || c.focal <= 0) return {};
    focals.push_back(c.focal);
  }
  std::sort(focals.begin(), focals.end());
  // The median keeps one stray focal length from setting the panorama's scale: 900, 1000, 1100 and
  // 4000 give (1000 + 1100) / 2 = 1050, where the mean would be 1750.
  const double medianFocal = focals.size() % 2 == 1 ? focals[focals.size() / 2]
                                                    : (focals[focals.size() / 2 - 1] + focals[focals.size() / 2]) / 2;
  const float warpedScale = float(medianFocal);
  if (s.direction == 0 || s.direction == 1) {
    std::vector<cv::Mat> rotations;
    for (const cvd::CameraParams& c : cameras) rotations.push_back(c.R.clone());
    cvd::waveCorrect(rotations, s.direction == 0 ? cvd::WAVE_CORRECT_HORIZ : cvd::WAVE_CORRECT_VERT);
    for (size_t i = 0; i < cameras.size(); ++i) cameras[i].R = rotations[i];
  }
  checkpoints.Reach(50);

  // Warping at the seam scale.
  const cv::Ptr<cv::WarperCreator> creator = WarperFor(s.warpType);
  cv::Ptr<cvd::RotationWarper> warper = creator->create(float(warpedScale * seamWorkAspect));
  std::vector<cv::Point> corners(static_cast<size_t>(n));
  std::vector<cv::UMat> masksWarped(static_cast<size_t>(n));
  std::vector<cv::UMat> picturesWarped(static_cast<size_t>(n));
  std::vector<cv::Size> sizes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    cv::Mat_<float> k;
    cameras[size_t(i)].K().convertTo(k, CV_32F);
    const float aspect = float(seamWorkAspect);
    k(0, 0) *= aspect;
    k(0, 2) *= aspect;
    k(1, 1) *= aspect;
    k(1, 2) *= aspect;
    // Reflected borders keep interpolation at the picture's edge from mixing in black. The mask
    // below is warped with nearest neighbour and a zero border instead, so it stays exactly 0 or
    // 255 and marks only real picture area.
    corners[size_t(i)] = warper->warp(seamPictures[size_t(i)], k, cameras[size_t(i)].R, cv::INTER_LINEAR,
                                      cv::BORDER_REFLECT, picturesWarped[size_t(i)]);
    sizes[size_t(i)] = picturesWarped[size_t(i)].size();
    cv::UMat mask(seamPictures[size_t(i)].size(), CV_8U, cv::Scalar::all(255));
    warper->warp(mask, k, cameras[size_t(i)].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, masksWarped[size_t(i)]);
    checkpoints.Picture(50, 60, i, n);
  }

  // Exposure compensation and seams.
  cv::Ptr<cvd::ExposureCompensator> compensator = cvd::ExposureCompensator::createDefault(CompensatorFor(s.exposure));
  // Has to run before the seam search: exposure is compared where the masks overlap, and a seam
  // finder cuts those overlaps away.
  compensator->feed(corners, picturesWarped, masksWarped);
  checkpoints.Reach(62);
  std::vector<cv::UMat> picturesWarpedF(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    picturesWarped[size_t(i)].convertTo(picturesWarpedF[size_t(i)], CV_32F);
    checkpoints.Picture(62, 68, i, n);
  }
  // Works on masksWarped in place, leaving each picture its side of the seams. These small masks
  // are kept for the composition loop, which enlarges them.
  SeamFinderFor(s.seamFinder)->find(picturesWarpedF, corners, masksWarped);
  checkpoints.Reach(72);
  picturesWarped.clear();
  picturesWarpedF.clear();
  seamPictures.clear();

  // Composition at full scale.
  const double composeWorkAspect = 1.0 / workScale;
  warper = creator->create(float(warpedScale * composeWorkAspect));
  for (int i = 0; i < n; ++i) {
    cvd::CameraParams& c = cameras[size_t(i)];
    // The cameras are changed for good here, from feature-scale to full-size pixels, so this must
    // happen once only; the composition loop below uses K() without further scaling.
    c.focal *= composeWorkAspect;
    c.ppx *= composeWorkAspect;
    c.ppy *= composeWorkAspect;
    cv::Mat k;
    c.K().convertTo(k, CV_32F);
    // Computes only the outline of the warped picture, because the blender needs the positions and
    // sizes of all pictures before the first one is fed.
    const cv::Rect roi = warper->warpRoi(full[size_t(i)].size(), k, c.R);
    corners[size_t(i)] = roi.tl();
    sizes[size_t(i)] = roi.size();
  }
  const cv::Rect result = cvd::resultRoi(corners, sizes);
  // The blend width is a percentage of the side of a square with the panorama's area: 10000 x 4000
  // at strength 50 gives about 6325 x 0.5 = 3162 pixels.
  const double blendWidth = std::sqrt(double(result.area())) * std::clamp(s.blendStrength, 0, 100) / 100.0;
  cv::Ptr<cvd::Blender> blender;
  if (blendWidth < 1.0) {
    blender = cvd::Blender::createDefault(cvd::Blender::NO, false);
  } else {
    auto multiBand = cv::makePtr<cvd::MultiBandBlender>(false);
    // For a width of 3162, log2 is about 11.6, which rounds up to 12 and gives 11 bands. A width
    // of 2 would give 0, so the lower limit keeps one band.
    multiBand->setNumBands(std::max(1, int(std::ceil(std::log2(blendWidth))) - 1));
    blender = multiBand;
  }
  blender->prepare(corners, sizes);
  for (int i = 0; i < n; ++i) {
    cv::Mat k;
    cameras[size_t(i)].K().convertTo(k, CV_32F);
    cv::Mat warped;
    warper->warp(full[size_t(i)], k, cameras[size_t(i)].R, cv::INTER_LINEAR, cv::BORDER_REFLECT, warped);
    cv::Mat mask(full[size_t(i)].size(), CV_8U, cv::Scalar::all(255));
    cv::Mat maskWarped;
    warper->warp(mask, k, cameras[size_t(i)].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, maskWarped);
    compensator->apply(i, corners[size_t(i)], warped, maskWarped);
    // Only the warped copy is needed from here on, so the full picture's memory is given back
    // before the next one is warped.
    full[size_t(i)].release();
    cv::Mat seam;
    // Growing the mask by one seam-scale pixel makes neighbouring masks overlap, so that enlarging
    // them leaves no gap along the seam. The AND then keeps the grown mask inside the area the
    // warped picture covers.
    cv::dilate(masksWarped[size_t(i)], seam, cv::Mat());
    cv::resize(seam, seam, maskWarped.size(), 0, 0, cv::INTER_LINEAR_EXACT);
    maskWarped = maskWarped & seam;
    cv::Mat warpedS;
    // The blenders take signed 16-bit samples, since band differences can be negative; the final
    // conversion to 8 bits clips any overshoot.
    warped.convertTo(warpedS, CV_16S);
    blender->feed(warpedS, maskWarped, corners[size_t(i)]);
    checkpoints.Picture(72, 97, i, n);
  }
  cv::Mat blended;
  cv::Mat blendedMask;
  blender->blend(blended, blendedMask);
  cv::Mat out;
  blended.convertTo(out, CV_8U);
  return out;
}

}  // namespace

// Returns a new DIB that the caller has to free, or null for fewer than two pictures, a picture
// that cannot be viewed, pictures that do not connect, a result beyond kMaxSide, a cancellation or
// an exception. The null does not tell these apart.
BITMAPINFOHEADER* pxop_stitch(int warpType, int feature, int seamFinder, int exposure, int bundleAdjust,
                              int matchConfidence, int confidenceThreshold, int blendStrength, int matchStrength,
                              const BITMAPINFOHEADER* const* dibs, int count, int direction, PixworkProgress progress,
                              void* context, const std::atomic<int>* cancel) {
  if (dibs == nullptr || count < 2) return nullptr;
  const StitchSettings settings{.warpType = warpType,
                                .feature = feature,
                                .seamFinder = seamFinder,
                                .exposure = exposure,
                                .bundleAdjust = bundleAdjust,
                                .matchConfidence = matchConfidence,
                                .confidenceThreshold = confidenceThreshold,
                                .blendStrength = blendStrength,
                                .matchStrength = matchStrength,
                                .direction = direction};
  Checkpoints checkpoints(progress, context, cancel);
  try {
    // RANSAC inside the matcher draws from this thread's generator: a fixed start makes
    // a stitch independent of what ran on the thread before.
    cv::theRNG() = cv::RNG(0x5EED5EEDu);
    // The stitch runs on the CPU, so its result does not depend on an OpenCL device.
    cv::ocl::setUseOpenCL(false);
    checkpoints.Reach(0);
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < count; ++i) {
      pixwork::DibView view;
      if (pixwork::ViewOf(dibs[i], pixwork::kFormAny, view) != pixwork::kDone) return nullptr;
      pictures.push_back(pixwork::ToBgr8TopDown(view));
    }
    const cv::Mat stitched = StitchPictures(std::move(pictures), settings, checkpoints);
    if (stitched.empty() || stitched.cols > pixwork::kMaxSide || stitched.rows > pixwork::kMaxSide) return nullptr;
    // Comes after the size check, so 100 is reported only for an accepted picture; a flag set
    // during that report still makes the call return null.
    checkpoints.Reach(100);
    pixwork::DibView first;
    pixwork::ViewOf(dibs[0], pixwork::kFormAny, first);
    const BITMAPINFOHEADER h = dib_layout::HeaderOf(first.header);
    return pixwork::NewDib(pixwork::StoredOrder(stitched, false), 24, h.biXPelsPerMeter, h.biYPelsPerMeter);
  } catch (...) {
    return nullptr;
  }
}
