// Drawing a result over the input.
#include "segm_engine.h"

namespace pixwork::segm {

void Engine::Show(const Result& r, const DibView& picture) const {
  // The input's own bytes first; only the objects' pixels change after that.
  WriteInput(picture);
  if (r.objects.empty()) return;
  const bool fill = options.scene == 2 || options.outlineStyle == 1;
  if (!fill && options.outlineStyle == 2) return;
  const int w = rgb_.cols, h = rgb_.rows;
  const bool narrow = picture.form == kForm24;
  for (int y = 0; y < h; ++y) {
    const auto* l = r.labels.ptr<int32_t>(y);
    const int32_t* up = y > 0 ? r.labels.ptr<int32_t>(y - 1) : nullptr;
    const int32_t* down = y + 1 < h ? r.labels.ptr<int32_t>(y + 1) : nullptr;
    const auto* in = rgb_.ptr<uint16_t>(y);
    const int stored = picture.topDown ? y : h - 1 - y;
    auto* out8 = const_cast<uint8_t*>(picture.rows.ptr<uint8_t>(stored));
    auto* out16 = reinterpret_cast<uint16_t*>(out8);
    for (int x = 0; x < w; ++x) {
      const int32_t k = l[x];
      if (k == 0) continue;
      if (!fill) {
        // A boundary pixel has a 4-neighbour outside its object (or outside the picture).
        const bool inner = x > 0 && x + 1 < w && up && down && l[x - 1] == k && l[x + 1] == k && up[x] == k &&
                           down[x] == k;
        if (inner) continue;
      }
      const std::array<int, 3>& c = r.colours[size_t(r.objects[size_t(k) - 1].classIndex)];
      for (int ch = 0; ch < 3; ++ch) {
        const int v = fill ? (in[3 * x + ch] + c[size_t(ch)] + 1) / 2 : c[size_t(ch)];
        // Stored B, G, R.
        if (narrow) {
          out8[3 * x + 2 - ch] = uint8_t(v);
        } else {
          out16[3 * x + 2 - ch] = uint16_t(v);
        }
      }
    }
  }
}

}  // namespace pixwork::segm
