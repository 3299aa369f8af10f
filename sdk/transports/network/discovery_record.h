// What the library knows of one network camera from its discovery reply: the
// identity and the self-description, the readers that fill it from the reply's body
// and the step that completes, repairs and judges it.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct FrameInfoItem {
  uint16_t id = 0;
  int16_t offset = 0;  // back from the frame's end (image data plus trailer)
  bool operator==(const FrameInfoItem&) const = default;
};

struct DescResolution {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t fps = 0;
  int32_t numerator = 0;
  int32_t denominator = 0;
  std::array<uint32_t, 2> timing{};  // by output depth: 8 bits or less, deeper
  uint32_t lines = 0;                // 0: height + vminmargin
  uint32_t pixels = 0;               // 0: (vminmargin + height) x width
  std::vector<uint32_t> timing_values;
  std::vector<uint8_t> bytes;  // revision 2 and later
};

struct ParaRange {
  uint32_t id = 0;
  int32_t min = 0;
  int32_t max = 0;
  int32_t def = 0;
};

// Bit `n` of a capability flag word.
inline bool FlagBit(uint64_t flag, int n) { return (flag >> n) & 1u; }

// Sizes of the per-frame values a frameinfo item points at (ids 13 and above: 0).
uint32_t FrameInfoSize(uint16_t id);

struct DiscoveryRecord {
  uint8_t revision = 0;
  std::array<uint8_t, 6> mac{};
  std::string sid, sn, name, pdate;
  std::string ip;  // the reply's sender, set by fix_camera
  uint16_t magic = 0;
  uint8_t ip_config = 0;
  std::string further1, further2;  // dotted; empty when the slot was all zero
  uint64_t flag = 0;
  uint32_t flag2 = 0;
  std::vector<uint8_t> extra_formats;
  float xpixsz = 0, ypixsz = 0;
  uint8_t ioctrol = 0;
  uint8_t bayer = 4;
  uint8_t header_kind = 0;
  uint8_t defres = 0;
  uint8_t defpixelformat = 0;
  std::array<uint16_t, 3> wbgain{};
  std::array<double, 9> colormatrix{};
  uint16_t control_port = 0, stream_port = 0;
  std::vector<uint32_t> flash;  // sensor, defect pixel, user
  uint32_t erase_block = 65536;
  uint32_t eepromsize = 0;
  std::string model, oem, fwver, hwver, fpgaver, mcuversion;
  std::array<uint16_t, 4> roifactor{};
  std::array<uint16_t, 2> roimin{};
  uint32_t vminmargin = 0, sensorclock = 0, vminmax = 0;
  std::array<uint32_t, 3> triggertimeout{};
  int32_t extrabytes = 0;
  uint32_t aeinterval = 0;
  double tsclock = 0;
  std::vector<uint16_t> multiroi, ispoffset;
  std::vector<FrameInfoItem> frameinfo;
  std::vector<DescResolution> res;
  std::vector<ParaRange> para;
};

// Fields 1 to 6 (revision, sid, sn, name, pdate, mac) with the full reader's
// refusals: bytes consumed, or -1.
long ReadDiscoveryHead(const uint8_t* body, size_t length, DiscoveryRecord& head);
// Reads the whole record into `record` (a fresh one) and decides whether the camera
// can be used; `hsize` becomes 16 or 18 on success.
bool gige_unpack(DiscoveryRecord& record, int& hsize, const uint8_t* body, size_t length);
// The identity completion: ip from the sender; an empty sn becomes the MAC's 12
// lower-case hex digits (unless the MAC is all zero); an empty sid "<sn>~<index>".
void MakeSid(DiscoveryRecord& record, const sockaddr_in& sender, uint32_t adapter_index);
// MakeSid, the repairs and the checks; true = use the camera. Repairs stay in the
// record whatever the answer.
bool fix_camera(DiscoveryRecord& record, const sockaddr_in& sender, uint32_t adapter_index);

// The stream payload per packet for an adapter's MTU and the stream header size h:
// with bit 45 8000, else 8800, when the MTU holds it with h and 28 bytes of IP and
// UDP headers; else 4000 when that fits; else 1408.
uint32_t StreamPayloadSize(uint32_t mtu, int hsize, uint64_t flag);

// Index of the first range with `id`, or -1.
int FindPara(const DiscoveryRecord& record, uint32_t id);
// Not empty and every byte in 0x21..0x7E.
bool IsPrintableText(const std::string& text);
// Distinct ids and spans [offset, offset + size) that do not intersect.
bool CheckFrameInfoLayout(const std::vector<FrameInfoItem>& items);

}  // namespace ostrel
