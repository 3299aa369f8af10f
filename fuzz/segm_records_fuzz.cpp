// The segmentation calls on a small picture (up to 32 x 32, 24 or 36 bits) with class
// records, limits, options, regions and split polylines read from the input. Cube
// arrays are exactly as long as their count says (counts above the refusal limit come
// with a single cube, which must not be read), so any read past them shows at once.
//
// Input: byte 0 width - 1, byte 1 height - 1 (both mod 32), byte 2 bit 0 the form
// (0: 24, 1: 36 bits), bytes 3..66 the pixel samples (repeated over the picture), then
// commands: one byte naming the call (mod 11), followed by its arguments.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pixwork/pixwork.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  void Bytes(void* out, size_t n) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) o[i] = at < size ? data[at++] : 0;
  }
  uint8_t Byte() {
    uint8_t b;
    Bytes(&b, 1);
    return b;
  }
  template <typename T>
  T Value() {
    T v;
    Bytes(&v, sizeof v);
    return v;
  }
};

constexpr int32_t kMaxCubes = 1000000;

// One class record with its own cube array.
struct Class {
  SegmClassParam param;
  SegmClassLimits limits;
  std::vector<SegmColorCube> cubes;
};

void ReadClass(Reader& r, Class& c) {
  r.Bytes(&c.param, sizeof c.param);
  r.Bytes(&c.limits, sizeof c.limits);
  const int32_t count = c.param.cubeCount;
  const size_t kept = count > kMaxCubes ? 1 : count > 0 ? size_t(count % 8) : 0;
  c.cubes.resize(kept);
  for (auto& cube : c.cubes) r.Bytes(&cube, sizeof cube);
  if (count <= kMaxCubes) c.param.cubeCount = int32_t(kept);
  c.param.cubes = c.cubes.empty() ? nullptr : c.cubes.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  const int width = r.Byte() % 32 + 1, height = r.Byte() % 32 + 1;
  const uint16_t bits = (r.Byte() & 1) ? 36 : 24;
  uint8_t pattern[64];
  r.Bytes(pattern, sizeof pattern);
  BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, bits);
  std::vector<uint8_t> block(size_t(dib_layout::LayoutOf(h).blockSize));
  std::memcpy(block.data(), &h, sizeof h);
  for (size_t i = sizeof h; i < block.size(); ++i) block[i] = pattern[i % sizeof pattern];
  auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(block.data());

  int32_t options[4];
  r.Bytes(options, sizeof options);
  void* segm = pxop_segm_init(dib, options);
  if (!segm) return 0;
  // 36-bit samples above 4095 stay as they are in the block; the engine reads them as
  // the largest sample.
  std::vector<uint32_t> bins(3 * 4096);
  for (int steps = 0; r.More() && steps < 24; ++steps) {
    switch (r.Byte() % 11) {
      case 0: {
        const int n = r.Byte() % 4;
        std::vector<Class> classes(static_cast<size_t>(n));
        for (auto& c : classes) ReadClass(r, c);
        std::vector<SegmClassParam> params;
        std::vector<SegmClassLimits> limits;
        for (auto& c : classes) params.push_back(c.param), limits.push_back(c.limits);
        pxop_segm_pro(segm, dib, n, n ? params.data() : nullptr, n ? limits.data() : nullptr);
        break;
      }
      case 1: {
        Class c;
        ReadClass(r, c);
        pxop_segm_render(segm, dib, &c.param, &c.limits);
        break;
      }
      case 2: pxop_segm_del(segm, dib, int32_t(int8_t(r.Byte()))); break;
      case 3: {
        const int8_t o[4] = {int8_t(r.Byte()), int8_t(r.Byte()), int8_t(r.Byte()), int8_t(r.Byte())};
        pxop_segm_global(segm, dib, o[0], o[1], o[2], o[3]);
        break;
      }
      case 4: {
        const int16_t x0 = r.Value<int16_t>(), y0 = r.Value<int16_t>(), x1 = r.Value<int16_t>(), y1 = r.Value<int16_t>();
        pxop_segm_roi(segm, dib, x0, y0, x1, y1);
        break;
      }
      case 5: {
        std::vector<PxopPoint> points(r.Byte() % 8);
        for (auto& p : points) p = {r.Value<int16_t>(), r.Value<int16_t>()};
        pxop_segm_split_add(segm, dib, points.empty() ? nullptr : points.data(), int32_t(points.size()), r.Byte());
        break;
      }
      case 6: pxop_segm_split_uid(segm, dib, r.Byte(), 0); break;
      case 7: pxop_segm_split_del(segm, dib, r.Byte()); break;
      case 8: {
        SegmObject* objects = nullptr;
        double total = 0;
        pxop_segm_result(segm, &total, &objects);
        std::free(objects);
        break;
      }
      case 9: {
        int32_t values[3];
        pxop_segm_pos(segm, r.Byte() & 1, int8_t(r.Byte()), int8_t(r.Byte()), int8_t(r.Byte()) % 4, values);
        int32_t upper[3];
        pxop_segm_histogram_rgb(segm, bins.data(), upper);
        pxop_segm_histogram_hsv(segm, bins.data(), upper);
        break;
      }
      default: {
        const uint8_t which = r.Byte();
        if (which & 1) pxop_segm_outimg(segm, dib);
        else pxop_segm_inimg(segm, dib);
        pxop_line(dib, int8_t(r.Byte()), int8_t(r.Byte()), int8_t(r.Byte()), int8_t(r.Byte()), r.Value<uint32_t>(),
                  r.Byte() % 3, r.Byte() & 1);
        break;
      }
    }
  }
  pxop_segm_fini(segm);
  return 0;
}
