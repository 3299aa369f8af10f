// Drawing a result over the input.
#include "segm_engine.h"

namespace pixwork::segm {

cv::Mat Engine::Render(const Result& r) const {
  cv::Mat out = rgb_.clone();
  if (r.objects.empty()) return out;
  const bool fill = options.scene == 2 || options.outlineStyle == 1;
  if (!fill && options.outlineStyle == 2) return out;
  const int w = out.cols, h = out.rows;
  for (int y = 0; y < h; ++y) {
    const auto* l = r.labels.ptr<int32_t>(y);
    const int32_t* up = y > 0 ? r.labels.ptr<int32_t>(y - 1) : nullptr;
    const int32_t* down = y + 1 < h ? r.labels.ptr<int32_t>(y + 1) : nullptr;
    auto* px = out.ptr<uint16_t>(y);
    for (int x = 0; x < w; ++x) {
      const int32_t k = l[x];
      if (k == 0) continue;
      if (!fill) {
        // A boundary pixel has a 4-neighbour outside its object (or outside the picture).
        const bool inner = x > 0 && x + 1 < w && up && down && l[x - 1] == k && l[x + 1] == k && up[x] == k &&
                           down[x] == k;
        if (inner) continue;
      }
      const size_t cls = size_t(r.objects[size_t(k) - 1].classIndex);
      const std::array<int, 3>& c = r.colours[cls];
      for (int ch = 0; ch < 3; ++ch) {
        px[3 * x + ch] = fill ? uint16_t((px[3 * x + ch] + c[size_t(ch)] + 1) / 2) : uint16_t(c[size_t(ch)]);
      }
    }
  }
  return out;
}

}  // namespace pixwork::segm
