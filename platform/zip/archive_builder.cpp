/*
 * Writes a zip archive into a byte vector: each entry's local header, name and body, then the
 * directory, then the end record. Bodies are compressed before their header is written, as the
 * header holds their size. Each entry's values are kept for the directory, so a declared size or
 * CRC that replaces the real one reads the same in both places.
 */
#include "zip/archive_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace zip::testing {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Low half first, as zip is little-endian: 0x04034b50 comes out as 50 4b 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
  // the form zip stores.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // Room for the worst case, since a single deflate call has to finish the stream.
  std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int ret = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Judged only after deflateEnd, so a failure frees the stream too.
  if (ret != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

struct Written {
  uint32_t offset, crc, compressed, declared;
  uint16_t method;
  std::string name;
};

// The fields a local header and its directory entry share: flags, method, time and
// date, CRC, both sizes, name length.
void EntryFields(std::vector<uint8_t>& out, const Written& w) {
  Put16(out, 0);
  Put16(out, w.method);
  Put16(out, 0);
  Put16(out, 0x21);
  Put32(out, w.crc);
  Put32(out, w.compressed);
  Put32(out, w.declared);
  Put16(out, uint32_t(w.name.size()));
}

}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveEntry>& entries) {
  std::vector<uint8_t> out;
  std::vector<Written> written;
  for (const ArchiveEntry& e : entries) {
    const std::string body = e.deflate ? RawDeflate(e.data) : e.data;
    // The CRC covers the expanded data, also when the body is deflated.
    const uint32_t real_crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
    // The offset is taken before the local header is appended, so it points at that header.
    Written w{uint32_t(out.size()), e.declared_crc.value_or(real_crc), uint32_t(body.size()),
              e.declared_size.value_or(uint32_t(e.data.size())), uint16_t(e.deflate ? 8 : 0),
              e.name};
    Put32(out, 0x04034b50);
    Put16(out, 20);
    EntryFields(out, w);
    Put16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), body.begin(), body.end());
    written.push_back(w);
  }
  const uint32_t directory = uint32_t(out.size());
  for (const Written& w : written) {
    Put32(out, 0x02014b50);
    Put16(out, 20);
    Put16(out, 20);
    EntryFields(out, w);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, w.offset);
    out.insert(out.end(), w.name.begin(), w.name.end());
  }
  const uint32_t directory_size = uint32_t(out.size()) - directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, uint32_t(written.size()));
  Put16(out, uint32_t(written.size()));
  Put32(out, directory_size);
  Put32(out, directory);
  Put16(out, 0);
  return out;
}

}  // namespace zip::testing
