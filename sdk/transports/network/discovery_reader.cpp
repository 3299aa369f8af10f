// Reading a discovery reply's self-description, field by field in wire order; every
// field checks its bytes first, so a short or damaged body is refused, never overread.
#include <arpa/inet.h>

#include <cstring>
#include <type_traits>

#include "base/log/trace_log.h"
#include "network/description_fields.h"
#include "network/discovery_record.h"

namespace ostrel {
namespace {

// A failure is sticky. Once ok_ is false the position no longer moves and consumed() gives -1, so
// the readers below can chain their calls and look at the result once, at the end.
class Cursor {
 public:
  Cursor(const uint8_t* body, size_t length) : p_(body), left_(length), start_(body) {}

  bool ok() const { return ok_; }
  long consumed() const { return ok_ ? long(p_ - start_) : -1; }

  // A value that is cut off leaves v as it was, so the record keeps its default. The bytes 8C E6
  // read into a uint16_t give 0xE68C, which is 59020.
  template <typename T>
  void Fixed(T& v) {
    uint8_t raw[sizeof(T)];
    if (!Take(raw, sizeof raw)) return;
    if constexpr (std::is_floating_point_v<T>) {
      std::memcpy(&v, raw, sizeof v);  // IEEE 754, little-endian like the host
    } else {
      using U = std::make_unsigned_t<T>;
      // Built in the unsigned type so that a high top byte does not shift into a sign bit; FF FF
      // FF FF becomes -1 only in the last cast to int32_t.
      U u = 0;
      for (size_t i = 0; i < sizeof(T); ++i) u = U(u | (U(raw[i]) << (8 * i)));
      v = T(u);
    }
  }
  template <typename T, size_t N>
  void Fixed(std::array<T, N>& a) {
    for (T& v : a) Fixed(v);
  }
  // Checks the length before touching the bytes and consumes nothing on a failure. A null dst
  // steps over n bytes under the same check.
  bool Take(uint8_t* dst, size_t n) {
    if (!ok_ || left_ < n) return ok_ = false;
    if (dst != nullptr) std::memcpy(dst, p_, n);
    Skip(n);
    return true;
  }
  void Text(std::string& t) { Apply(ReadShortText(t, p_, left_)); }
  template <typename T, typename... Reader>
  void List(std::vector<T>& v, Reader&&... reader) {
    if (ok_) Apply(ReadListBlock(v, p_, left_, reader...));
  }
  // The slot is 16 bytes wide, but only its first four are printed: 0A 00 00 09 gives 10.0.0.9.
  void Address(std::string& text) {
    uint8_t slot[16];
    if (!Take(slot, sizeof slot)) return;
    static const uint8_t kZero[16] = {};
    if (std::memcmp(slot, kZero, sizeof slot) == 0) {
      text.clear();
      return;
    }
    char dotted[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, slot, dotted, sizeof dotted);
    text = dotted;
  }

 private:
  void Apply(long n) {
    if (!ok_ || n < 0) {
      ok_ = false;
      return;
    }
    Skip(size_t(n));
  }
  // Has no check of its own: Take has compared n with left_, and Apply relies on the field readers
  // returning no more than the left_ they were given. Otherwise left_ would wrap round.
  void Skip(size_t n) {
    p_ += n;
    left_ -= n;
  }
  const uint8_t* p_;
  size_t left_;
  const uint8_t* start_;
  bool ok_ = true;
};

void ReadHead(Cursor& c, DiscoveryRecord& r) {
  c.Fixed(r.revision);
  c.Text(r.sid);
  c.Text(r.sn);
  c.Text(r.name);
  c.Text(r.pdate);
  c.Fixed(r.mac);
}

long ReadDescResolution(DescResolution& e, const uint8_t* body, size_t left, uint8_t revision) {
  Cursor c(body, left);
  c.Fixed(e.width);
  c.Fixed(e.height);
  c.Fixed(e.fps);
  c.Fixed(e.numerator);
  c.Fixed(e.denominator);
  c.Fixed(e.timing);
  c.Fixed(e.lines);
  c.Fixed(e.pixels);
  c.List(e.timing_values);
  if (revision >= 2) c.List(e.bytes);
  return c.consumed();
}

long ReadRecord(DiscoveryRecord& r, const uint8_t* body, size_t length) {
  Cursor c(body, length);
  ReadHead(c, r);
  c.Fixed(r.ip_config);
  c.Take(nullptr, 16);  // the configured address: the sender's counts instead
  c.Address(r.further1);
  c.Address(r.further2);
  c.Fixed(r.flag);
  c.Fixed(r.flag2);
  c.Fixed(r.xpixsz);
  c.Fixed(r.ypixsz);
  c.Fixed(r.ioctrol);
  c.Fixed(r.bayer);
  c.Fixed(r.header_kind);
  c.Fixed(r.defres);
  c.Fixed(r.defpixelformat);
  c.Fixed(r.wbgain);
  c.Fixed(r.colormatrix);
  c.Fixed(r.control_port);
  c.Fixed(r.stream_port);
  c.List(r.flash);
  c.Fixed(r.erase_block);
  c.Fixed(r.eepromsize);
  c.Text(r.model);
  c.Text(r.oem);
  c.Text(r.fwver);
  c.Text(r.hwver);
  c.Text(r.fpgaver);
  c.Fixed(r.roifactor);
  c.Fixed(r.roimin);
  c.List(r.ispoffset);
  c.Fixed(r.vminmargin);
  c.Fixed(r.sensorclock);
  c.Fixed(r.vminmax);
  c.Fixed(r.triggertimeout);
  c.Fixed(r.extrabytes);
  c.Fixed(r.aeinterval);
  c.Fixed(r.tsclock);
  std::vector<U16Pair> items;
  c.List(items);
  r.frameinfo.clear();
  // The offset travels as an unsigned word and is signed here: 0xFFFE becomes -2.
  for (const U16Pair& i : items) r.frameinfo.push_back({i.first, int16_t(i.second)});
  const uint8_t revision = r.revision;
  c.List(r.res, [revision](DescResolution& e, const uint8_t* p, size_t n) {
    return ReadDescResolution(e, p, n, revision);
  });
  std::vector<U32Quad> ranges;
  c.List(ranges);
  r.para.clear();
  for (const U32Quad& q : ranges) {
    r.para.push_back({q.v[0], int32_t(q.v[1]), int32_t(q.v[2]), int32_t(q.v[3])});
  }
  // An older body has the magic directly after the ranges, so reading these fields without the
  // revision test would take the magic for the start of a list.
  if (r.revision >= 2) {
    c.List(r.multiroi);
    c.Text(r.mcuversion);
  }
  if (r.revision >= 3) c.List(r.extra_formats);
  uint8_t magic[2] = {};
  if (c.Take(magic, 2)) r.magic = uint16_t(magic[0] | (magic[1] << 8));
  return c.consumed();
}

}  // namespace

long ReadDiscoveryHead(const uint8_t* body, size_t length, DiscoveryRecord& head) {
  Cursor c(body, length);
  ReadHead(c, head);
  return c.consumed();
}

bool gige_unpack(DiscoveryRecord& r, int& hsize, const uint8_t* body, size_t length) {
  hsize = 0;
  // The length test comes first so that body[0] exists, and a revision outside 1 to 3 is refused
  // before ReadRecord writes to r.
  bool ok = length > 0 && body[0] >= 1 && body[0] <= 3 && ReadRecord(r, body, length) >= 0;
  if (ok && r.magic != (gige::kMagic0 | (gige::kMagic1 << 8))) {
    OSTREL_TRACE("%s: bad magic", "gige_unpack");
    ok = false;
  }
  if (ok) {
    // Any other header kind leaves hsize at 0, which the last check refuses. hsize can be 16 or 18
    // while the result is still false, for example with an empty model, so go by the return value.
    if (r.header_kind == 0) hsize = 16;
    if (r.header_kind == 1) hsize = 18;
    OSTREL_TRACE("%s: ip = %s, pdate = %s, model = %s, hwver = %s, fwver = %s, fpgaver = %s, "
                 "res = %u, hsize = %d",
                 "gige_unpack", r.ip.c_str(), r.pdate.c_str(), r.model.c_str(), r.hwver.c_str(),
                 r.fwver.c_str(), r.fpgaver.c_str(), unsigned(r.res.size()), hsize);
    ok = !r.model.empty() && !r.res.empty() && r.res.size() <= 16 && !r.para.empty() && hsize > 0;
  }
  if (!ok) OSTREL_TRACE_ERROR("%s: failed, ip = %s", "gige_unpack", r.ip.c_str());
  return ok;
}

}  // namespace ostrel
