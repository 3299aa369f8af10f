#include "device_record.h"

namespace {

// The offsets the program reads from its copy of the record.
static_assert(sizeof(VarnixBitmapHeader) == 40);
static_assert(sizeof(VarnixParamInfo) == 16);
static_assert(sizeof(VarnixDeviceInfo) == 1672);
static_assert(offsetof(VarnixDeviceInfo, id) == 0);
static_assert(offsetof(VarnixDeviceInfo, serial) == 64);
static_assert(offsetof(VarnixDeviceInfo, display_name) == 128);
static_assert(offsetof(VarnixDeviceInfo, model) == 192);
static_assert(offsetof(VarnixDeviceInfo, sizes) == 256);
static_assert(offsetof(VarnixDeviceInfo, size_count) == 384);
static_assert(offsetof(VarnixDeviceInfo, codec_count) == 392);
static_assert(offsetof(VarnixDeviceInfo, codecs) == 396);
static_assert(offsetof(VarnixDeviceInfo, af_zone_grid) == 460);
static_assert(offsetof(VarnixDeviceInfo, af_zone_fixed) == 464);
static_assert(offsetof(VarnixDeviceInfo, chrome_query) == 468);
static_assert(offsetof(VarnixDeviceInfo, flags) == 644);
static_assert(offsetof(VarnixDeviceInfo, params) == 648);
// Parameter entries the program reads by byte offset: 648 + 16 x id.
static_assert(offsetof(VarnixDeviceInfo, params[1]) == 664);    // exposure
static_assert(offsetof(VarnixDeviceInfo, params[2]) == 680);    // gain
static_assert(offsetof(VarnixDeviceInfo, params[3]) == 696);    // target
static_assert(offsetof(VarnixDeviceInfo, params[11]) == 824);   // auto exposure
static_assert(offsetof(VarnixDeviceInfo, params[11].def) == 836);
static_assert(offsetof(VarnixDeviceInfo, params[15]) == 888);   // bandwidth
static_assert(offsetof(VarnixDeviceInfo, params[17]) == 920);   // compensation
static_assert(offsetof(VarnixDeviceInfo, params[24]) == 1032);  // codec
static_assert(offsetof(VarnixDeviceInfo, params[25]) == 1048);  // focus
static_assert(offsetof(VarnixDeviceInfo, params[25].maximum) == 1056);
static_assert(offsetof(VarnixDeviceInfo, params[25].def) == 1060);
static_assert(offsetof(VarnixDeviceInfo, params[36]) == 1224);  // vertical flip
static_assert(offsetof(VarnixDeviceInfo, params[40]) == 1288);  // light source
static_assert(offsetof(VarnixDeviceInfo, params[41].minimum) == 1308);  // zoom
static_assert(offsetof(VarnixDeviceInfo, params[41].maximum) == 1312);
static_assert(sizeof(VarnixEnumEntry) == 132);

}  // namespace

namespace varnix {

int32_t RecordSize(const VarnixDeviceInfo& info, int32_t index, uint32_t* width, uint32_t* height) {
  const uint32_t count = info.size_count < VARNIX_MAX_SIZES ? info.size_count : VARNIX_MAX_SIZES;
  if (index < 0 || uint32_t(index) >= count) return VARNIX_E_INVALIDARG;
  *width = info.sizes[index].width;
  *height = info.sizes[index].height;
  return 0;
}

int32_t RecordCodecs(const VarnixDeviceInfo& info, uint32_t* codes, size_t capacity) {
  size_t count = info.codec_count < VARNIX_MAX_CODECS ? info.codec_count : VARNIX_MAX_CODECS;
  if (count > capacity) count = capacity;
  for (size_t i = 0; i < count; ++i) codes[i] = info.codecs[i];
  return int32_t(count);
}

}  // namespace varnix
