// The pxop_segm_* entry points and pxop_line: argument checks, then the engine.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "segm_engine.h"

using pixwork::DibView;
using pixwork::Guarded;
using pixwork::kDone;
using pixwork::kInvalidArg;
using pixwork::segm::ClassRecord;
using pixwork::segm::Engine;
using pixwork::segm::Result;

namespace {

// The per-pixel code here works on three samples per pixel, either bytes or 16-bit values, so a
// further form would need more than a new flag in this mask.
constexpr uint32_t kSegmForms = pixwork::kForm24 | pixwork::kFormDeep;

// The engine and the checked picture of a call, or kInvalidArg.
int32_t Bind(void* segm, BITMAPINFOHEADER* dib, Engine*& engine, DibView& view) {
  // The cast cannot be checked: the handle must come from pxop_segm_init and must not have been
  // passed to pxop_segm_fini yet.
  engine = static_cast<Engine*>(segm);
  if (!engine) return kInvalidArg;
  if (pixwork::ViewOf(dib, kSegmForms, view) != kDone || !engine->Fits(view)) return kInvalidArg;
  return kDone;
}

// Checks n classes against the sample maximum of the engine. Zero classes are valid, even with
// null arrays, and give an empty list. The first refused class ends the loop with its status and
// leaves `out` partly filled, so callers use the list only on kDone.
int32_t Normalise(const Engine& e, int32_t n, const SegmClassParam* params, const SegmClassLimits* limits,
                  std::vector<ClassRecord>& out) {
  if (n < 0 || (n > 0 && (!params || !limits))) return kInvalidArg;
  out.resize(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    const int32_t status = pixwork::segm::NormaliseClass(params[i], limits[i], e.Maximum(), out[size_t(i)]);
    if (status != kDone) return status;
  }
  return kDone;
}

// Runs the stored classes again, keeps the result and renders it; nothing changes when
// the run fails.
int32_t Rerun(Engine& e, const DibView& view) {
  // The run goes into a local result, so if it throws, e.result still holds the previous one.
  Result r = e.Run(e.classes);
  e.result = std::move(r);
  e.Show(e.result, view);
  return kDone;
}

// Runs `work(engine, picture)` on a bound call, answering its status or that of what it threw.
template <typename Work>
int32_t WithPicture(void* segm, BITMAPINFOHEADER* dib, Work&& work) {
  return Guarded([&]() -> int32_t {
    Engine* e;
    DibView view;
    // The engine pointer and the view may be used only after kDone, so `work` is never called on a
    // refused handle or picture.
    if (const int32_t s = Bind(segm, dib, e, view); s != kDone) return s;
    return work(*e, view);
  });
}

// Changes one piece of the stored state (`change` answers false to refuse) and runs
// again; a failed run puts the piece back.
template <typename Piece, typename Change>
int32_t ChangeAndRerun(Engine& e, const DibView& view, Piece& piece, Change&& change) {
  const Piece kept = piece;
  // A refusal returns without putting the piece back, so `change` must decide before it alters
  // anything. The split lookups below keep to this by returning false before they touch the list.
  if (!change(piece)) return kInvalidArg;
  try {
    return Rerun(e, view);
  } catch (...) {
    // Restores the options, region or splits so that they match the result still stored, then
    // passes the exception on to Guarded, which turns it into a status.
    piece = kept;
    throw;
  }
}

}  // namespace

// The caller owns the returned handle and ends it with pxop_segm_fini. Null is the answer both to
// a refused picture and to an exception. Null options select the defaults of Options.
void* pxop_segm_init(const BITMAPINFOHEADER* dib, const int32_t options[4]) {
  try {
    DibView view;
    if (pixwork::ViewOf(dib, kSegmForms, view) != kDone) return nullptr;
    const pixwork::segm::Options o = options ? pixwork::segm::NormaliseOptions(options[0], options[1], options[2],
                                                                                options[3])
                                             : pixwork::segm::Options{};
    auto* engine = new Engine(view, o);
    // Label 0 means no object. A full-size map of zeros lets pxop_segm_outimg and the other calls
    // that read the labels work before the first run.
    engine->result.labels = cv::Mat::zeros(engine->Height(), engine->Width(), CV_32S);
    return engine;
  } catch (...) {
    return nullptr;
  }
}

void pxop_segm_fini(void* segm) { delete static_cast<Engine*>(segm); }

int32_t pxop_segm_pro(void* segm, BITMAPINFOHEADER* dib, int32_t n, const SegmClassParam* params,
                      const SegmClassLimits* limits) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    std::vector<ClassRecord> records;
    if (const int32_t s = Normalise(e, n, params, limits, records); s != kDone) return s;
    // The run uses the local records, and the engine takes them over only once it has succeeded,
    // so a failed call keeps the previous classes together with their result.
    Result r = e.Run(records);
    e.classes = std::move(records);
    e.result = std::move(r);
    e.Show(e.result, view);
    return kDone;
  });
}

int32_t pxop_segm_render(void* segm, BITMAPINFOHEADER* dib, const SegmClassParam* param,
                         const SegmClassLimits* limits) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    std::vector<ClassRecord> records;
    // Exactly one class is normalised, so a null param or null limits is refused here. The record
    // and the preview stay local and are not assigned to the stored classes or result.
    if (const int32_t s = Normalise(e, 1, param, limits, records); s != kDone) return s;
    const Result preview = e.Preview(records);
    e.Show(preview, view);
    return kDone;
  });
}

int32_t pxop_segm_inimg(void* segm, BITMAPINFOHEADER* dib) {
  return WithPicture(segm, dib, [](Engine& e, const DibView& view) {
    e.WriteInput(view);
    return kDone;
  });
}

int32_t pxop_segm_outimg(void* segm, BITMAPINFOHEADER* dib) {
  return WithPicture(segm, dib, [](Engine& e, const DibView& view) {
    e.Show(e.result, view);
    return kDone;
  });
}

// Removes a class without running the segmentation again: its objects are dropped from the list
// and the label map, and the rest are renumbered. The new result is built completely before the
// engine is changed.
int32_t pxop_segm_del(void* segm, BITMAPINFOHEADER* dib, int32_t classIndex) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    if (classIndex < 0 || size_t(classIndex) >= e.classes.size()) return kInvalidArg;
    // The kept objects keep their ids; the map follows their new places.
    Result r;
    // Maps an old label to its new one. Label k + 1 belongs to objects[k] and label 0 to no
    // object, hence the extra entry. With three objects of classes 0, 1 and 2, deleting class 1
    // gives {0, 1, 0, 2}: the pixels of the second object become background and the third object
    // becomes label 2.
    std::vector<int32_t> place(e.result.objects.size() + 1, 0);
    for (size_t k = 0; k < e.result.objects.size(); ++k) {
      SegmObject o = e.result.objects[k];
      if (o.classIndex == classIndex) continue;
      // Classes after the removed one move down a place, so the index has to follow to keep
      // pointing at the same class.
      if (o.classIndex > classIndex) --o.classIndex;
      r.objects.push_back(o);
      place[k + 1] = int32_t(r.objects.size());
    }
    r.labels.create(e.result.labels.size(), CV_32S);
    for (int y = 0; y < r.labels.rows; ++y) {
      const auto* in = e.result.labels.ptr<int32_t>(y);
      auto* out = r.labels.ptr<int32_t>(y);
      for (int x = 0; x < r.labels.cols; ++x) out[x] = place[size_t(in[x])];
    }
    r.colours = e.result.colours;
    // The colour list may be shorter than the class list, and erasing past its end would be
    // undefined.
    if (size_t(classIndex) < r.colours.size()) r.colours.erase(r.colours.begin() + classIndex);
    e.classes.erase(e.classes.begin() + classIndex);
    e.result = std::move(r);
    e.Show(e.result, view);
    return kDone;
  });
}

int32_t pxop_segm_pos(void* segm, int32_t rgbForm, int32_t x, int32_t y, int32_t window, int32_t values[3]) {
  return Guarded([&]() -> int32_t {
    auto* e = static_cast<Engine*>(segm);
    if (!values) return kInvalidArg;
    // Set before the other checks, so a refused handle or window also leaves -1 in all three
    // values. A point outside the picture is no error: it returns kDone with the -1s in place.
    values[0] = values[1] = values[2] = -1;
    if (!e || window < 0 || window > 2) return kInvalidArg;
    if (x < 0 || y < 0 || x >= e->Width() || y >= e->Height()) return kDone;
    const cv::Mat& channels = rgbForm ? e->Rgb() : e->Vsh();
    // The window is clipped at the picture edges: at x = 0 with window 2 the columns are 0 to 2.
    // The mean below divides by the number of pixels actually read.
    const int x0 = std::max(0, x - window), x1 = std::min(e->Width() - 1, x + window);
    const int y0 = std::max(0, y - window), y1 = std::min(e->Height() - 1, y + window);
    int64_t sum[3] = {0, 0, 0};
    for (int yy = y0; yy <= y1; ++yy) {
      const auto* p = channels.ptr<uint16_t>(yy);
      for (int xx = x0; xx <= x1; ++xx) {
        for (int c = 0; c < 3; ++c) sum[c] += p[3 * xx + c];
      }
    }
    const int64_t n = int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
    // Rounds to nearest in integers, halves upwards: a sum of 7 over 2 pixels gives (14 + 2) / 4 =
    // 4.
    for (int c = 0; c < 3; ++c) values[c] = int32_t((2 * sum[c] + n) / (2 * n));
    return kDone;
  });
}

namespace {

// Counts the samples inside the region of interest and finds the highest level used in each
// channel. The caller must provide 3 * (Maximum() + 1) bins, laid out one channel after the other;
// for a maximum of 255 that is 768.
int32_t Histogram(void* segm, bool rgb, uint32_t* bins, int32_t upper[3]) {
  return Guarded([&]() -> int32_t {
    auto* e = static_cast<Engine*>(segm);
    if (!e || !bins || !upper) return kInvalidArg;
    const size_t levels = size_t(e->Maximum()) + 1;
    std::fill(bins, bins + 3 * levels, 0u);
    const cv::Mat& channels = rgb ? e->Rgb() : e->Vsh();
    const pixwork::segm::Rect& roi = e->roi;
    for (int y = roi.y0; y < roi.y1; ++y) {
      const auto* p = channels.ptr<uint16_t>(y);
      for (int x = roi.x0; x < roi.x1; ++x) {
        for (size_t c = 0; c < 3; ++c) ++bins[c * levels + p[3 * x + int(c)]];
      }
    }
    for (size_t c = 0; c < 3; ++c) {
      upper[c] = 0;
      // The test comes before the decrement, so the unsigned counter visits level 0 and then stops
      // without wrapping. A channel with no counts keeps the upper level 0.
      for (size_t v = levels; v-- > 0;) {
        if (bins[c * levels + v]) {
          upper[c] = int32_t(v);
          break;
        }
      }
    }
    return kDone;
  });
}

}  // namespace

int32_t pxop_segm_histogram_rgb(void* segm, uint32_t* bins, int32_t upper[3]) {
  return Histogram(segm, true, bins, upper);
}
int32_t pxop_segm_histogram_hsv(void* segm, uint32_t* bins, int32_t upper[3]) {
  return Histogram(segm, false, bins, upper);
}

int32_t pxop_segm_result(void* segm, double* totalArea, SegmObject** objects) {
  // Cleared before anything can fail, so the caller never sees a stale pointer. A return of 0
  // covers a null handle, an empty list, a null `objects` and a failed allocation.
  if (objects) *objects = nullptr;
  auto* e = static_cast<Engine*>(segm);
  if (!e) return 0;
  // Written before the list is looked at, so the area can be asked for alone by passing a null
  // `objects`.
  if (totalArea) *totalArea = double(e->roi.Area());
  const std::vector<SegmObject>& list = e->result.objects;
  if (list.empty() || !objects) return 0;
  // The caller gets a copy in a block of its own, which later runs do not change.
  auto* block = static_cast<SegmObject*>(pixwork::AllocateBlock(list.size() * sizeof(SegmObject)));
  if (!block) return 0;
  std::memcpy(block, list.data(), list.size() * sizeof(SegmObject));
  *objects = block;
  return int32_t(list.size());
}

int32_t pxop_segm_global(void* segm, BITMAPINFOHEADER* dib, int32_t scene, int32_t outlineStyle, int32_t fillHoles,
                         int32_t cleanBorders) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    return ChangeAndRerun(e, view, e.options, [&](pixwork::segm::Options& o) {
      o = pixwork::segm::NormaliseOptions(scene, outlineStyle, fillHoles, cleanBorders);
      return true;
    });
  });
}

int32_t pxop_segm_roi(void* segm, BITMAPINFOHEADER* dib, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The call returns 1 only when the region differs and the new run succeeds. An unchanged region
  // and a failure both return 0.
  int32_t changed = 0;
  const int32_t status = WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    const int w = e.Width(), h = e.Height();
    pixwork::segm::Rect r{0, 0, w, h};
    // Four zeros select the whole picture.
    if (x0 != 0 || y0 != 0 || x1 != 0 || y1 != 0) {
      // Rows counted from the bottom, clipped; an empty clip is the whole picture.
      const int64_t left = std::clamp<int64_t>(std::min(x0, x1), 0, w);
      const int64_t right = std::clamp<int64_t>(std::max(x0, x1), 0, w);
      const int64_t bottom = std::clamp<int64_t>(std::min(y0, y1), 0, h);
      const int64_t top = std::clamp<int64_t>(std::max(y0, y1), 0, h);
      // Turns rows counted from the bottom into the engine's rows counted from the top, with the
      // end exclusive: in a picture 100 rows high, y from 10 to 30 becomes rows 70 to 90.
      if (right > left && top > bottom) r = pixwork::segm::Rect{int(left), int(h - top), int(right), int(h - bottom)};
    }
    // Returning early saves a full run, but it also leaves `dib` undrawn.
    if (r == e.roi) return kDone;
    const int32_t s = ChangeAndRerun(e, view, e.roi, [&](pixwork::segm::Rect& roi) {
      roi = r;
      return true;
    });
    changed = s == kDone;
    return s;
  });
  return status == kDone ? changed : 0;
}

int32_t pxop_segm_split_add(void* segm, BITMAPINFOHEADER* dib, const PxopPoint* points, int32_t count, int32_t id) {
  if (count < 0 || (count > 0 && !points)) return kInvalidArg;
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    return ChangeAndRerun(e, view, e.splits, [&](std::vector<pixwork::segm::Split>& splits) {
      // A new step drops the undone ones, as a new undo step drops the redo steps.
      std::erase_if(splits, [](const pixwork::segm::Split& s) { return !s.active; });
      // The points are copied, so the caller's array is needed only during the call. An empty list
      // is stored as a step too, one that pxop_segm_split_del passes over.
      splits.push_back({id, std::vector<PxopPoint>(points, points + count), true});
      return true;
    });
  });
}

int32_t pxop_segm_split_uid(void* segm, BITMAPINFOHEADER* dib, int32_t id, int32_t /*size*/) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    return ChangeAndRerun(e, view, e.splits, [id](std::vector<pixwork::segm::Split>& splits) {
      const auto at = std::find_if(splits.begin(), splits.end(), [id](const auto& s) { return s.id == id; });
      if (at == splits.end()) return false;
      // Everything up to the found step becomes active and everything after it inactive. With
      // steps 5, 6 and 7, asking for 6 turns 7 off; asking for 7 later brings it back, unless
      // pxop_segm_split_add has dropped it in between.
      for (auto it = splits.begin(); it != splits.end(); ++it) it->active = it <= at;
      return true;
    });
  });
}

int32_t pxop_segm_split_del(void* segm, BITMAPINFOHEADER* dib, int32_t id) {
  return WithPicture(segm, dib, [&](Engine& e, const DibView& view) -> int32_t {
    return ChangeAndRerun(e, view, e.splits, [id](std::vector<pixwork::segm::Split>& splits) {
      // Takes the first step with this id that has points, whether active or undone. The active
      // flags of the other steps stay as they are.
      const auto at = std::find_if(splits.begin(), splits.end(),
                                   [id](const auto& s) { return s.id == id && !s.points.empty(); });
      if (at == splits.end()) return false;
      splits.erase(at);
      return true;
    });
  });
}

int32_t pxop_line(BITMAPINFOHEADER* dib, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                  int32_t width, int32_t flags) {
  return Guarded([&]() -> int32_t {
    DibView view;
    if (pixwork::ViewOf(dib, kSegmForms, view) != kDone) return kInvalidArg;
    // Widths 0 and 1 draw the same line, as the width is not passed on to the rasteriser.
    if (flags != 0 || width < 0 || width > 1) return kInvalidArg;
    // The products below fit in 32 bits even at the 16-bit maximum, and the division drops the
    // remainder: with a maximum of 4095, a component of 128 becomes 2055 and 255 becomes exactly
    // 4095.
    const uint32_t m = view.sampleMax;
    // COLORREF components, scaled to the sample range of deep pictures.
    const uint32_t r = (colour & 0xFF) * m / 255, g = ((colour >> 8) & 0xFF) * m / 255,
                   b = ((colour >> 16) & 0xFF) * m / 255;
    const PxopPoint line[2] = {{x0, y0}, {x1, y1}};
    pixwork::segm::RasterisePolyline(line, 2, view.width, view.height, false, [&](int x, int row) {
      // The rasteriser counts rows from the top of the displayed picture, so a bottom-up picture
      // needs the row mirrored.
      const int stored = view.topDown ? row : view.height - 1 - row;
      if (view.form == pixwork::kForm24) {
        uint8_t* p = view.rows.ptr<uint8_t>(stored) + 3 * x;
        p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
      } else {
        uint16_t* p = view.rows.ptr<uint16_t>(stored) + 3 * x;
        p[0] = uint16_t(b), p[1] = uint16_t(g), p[2] = uint16_t(r);
      }
    });
    return kDone;
  });
}
