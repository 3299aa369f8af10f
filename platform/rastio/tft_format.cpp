/*
 * Reads and writes the three TFT forms. Read detects the form and, for plain and packed files,
 * hands a Source to ReadBitmapPart, which leaves it standing just behind the rows, where the block
 * data begins. A packed file differs only in having a Bzip2Source stacked on the MemorySource.
 * Format faults met in reading are thrown as tft::Error with a fixed message, while Write reports
 * through rastio::Fail.
 */
#include "rastio/tft_format.h"

#include "rastio/bmp_codec.h"
#include "rastio/cv_codec.h"
#include "rastio/dib_mat.h"

#include <cstring>

namespace tft {

using rastio::AppendLe32;
using rastio::ReadLe16;
using rastio::ReadLe32;

Form DetectForm(ByteView lead) {
  // Bytes 6 to 9 are the two reserved fields; a BMP that uses them falls through to Packed and
  // fails there.
  if (lead.size() >= kLeadSize && lead[0] == 'B' && lead[1] == 'M' && ReadLe16(&lead[6]) == 0 &&
      ReadLe16(&lead[8]) == 0) {
    return Form::Plain;
  }
  if (lead.size() >= kLeadSize && std::memcmp(lead.data(), kJpegMagic, sizeof kJpegMagic) == 0) return Form::Jpeg;
  return Form::Packed;
}

void Source::ReadExactly(uint8_t* out, size_t n) {
  if (Read(out, n) != n) throw Error(kFailedToRead);
}

size_t MemorySource::Read(uint8_t* out, size_t n) {
  const size_t take = std::min(n, bytes_.size() - pos_);
  if (take > 0) std::memcpy(out, bytes_.data() + pos_, take);
  pos_ += take;
  return take;
}

size_t FileSource::Read(uint8_t* out, size_t n) {
  const size_t got = std::fread(out, 1, n, f_);
  // A short count is normal at the end of the file; only ferror tells a read error from it.
  if (got < n && std::ferror(f_)) throw Error(kFailedToRead);
  return got;
}

Bzip2Source::Bzip2Source(Source& input) : input_(input) {
  // When this throws, the destructor does not run, so BZ2_bzDecompressEnd only sees a stream that
  // was initialised.
  if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) throw Error(kFailedToRead);
}

Bzip2Source::~Bzip2Source() { BZ2_bzDecompressEnd(&bz_); }

size_t Bzip2Source::Read(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n && !ended_) {
    bool inputEnded = false;
    // Unused input stays in buffer_ between calls, so a refill must wait until all of it is
    // consumed.
    if (bz_.avail_in == 0) {
      bz_.next_in = reinterpret_cast<char*>(buffer_);
      bz_.avail_in = unsigned(input_.Read(buffer_, sizeof buffer_));
      inputEnded = bz_.avail_in == 0;
    }
    // avail_out is a 32-bit field, so a larger request is served in rounds of at most 1 GB.
    const size_t want = std::min<size_t>(n - done, 1u << 30);
    bz_.next_out = reinterpret_cast<char*>(out + done);
    bz_.avail_out = unsigned(want);
    const int rc = BZ2_bzDecompress(&bz_);
    const size_t produced = want - bz_.avail_out;
    done += produced;
    // The decompressor can still hold output after the last input byte, so the end of input is an
    // error only once a round yields nothing. Without this check a cut stream would loop forever.
    if (inputEnded && produced == 0 && rc != BZ_STREAM_END) throw Error(kFailedToRead);  // ended early
    if (rc == BZ_STREAM_END) {
      ended_ = true;
    } else if (rc != BZ_OK) {
      throw Error(kFailedToRead);
    }
  }
  return done;
}

rastio::DibPtr ReadBitmapPart(Source& src) {
  uint8_t lead[kLeadSize];
  src.ReadExactly(lead, sizeof lead);
  // For a packed file this tests the decompressed bytes, which must themselves start like a plain
  // file.
  if (DetectForm(ByteView(lead, sizeof lead)) != Form::Plain) throw Error(kBadSyntax);
  BITMAPINFOHEADER h;
  src.ReadExactly(reinterpret_cast<uint8_t*>(&h), sizeof h);
  if (h.biSize != 40 || h.biPlanes != 1 || h.biCompression != BI_RGB) throw Error(kBadHeader);
  if (!(h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24)) {
    throw Error(kBitCountNotSupported);
  }
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  if (!l.valid) throw Error(kBadHeader);
  // The table size follows from the bit count, not from biClrUsed. An 8-bit picture of 5 x 4 has
  // 1024 table bytes and 4 rows of 8, so the size field must say 54 + 1024 + 32 = 1110. A block
  // behind the rows is not counted.
  const uint64_t rest = dib_layout::ColourTableBytes(h.biBitCount) + l.pixelBytes;
  if (rest + 54 != ReadLe32(lead + 2)) throw Error(kInvalidFileSize);
  // The size field matched: the picture is at most 4 GB, and the pixel limit holds.
  try {
    rastio::CheckPictureSize(h.biWidth, h.biHeight);
  } catch (const rastio::Failure&) {
    throw Error(kLowMemory);
  }
  // Only a MemorySource knows its remainder; with the other sources a short picture is noticed by
  // the ReadExactly below.
  if (auto left = src.Remaining(); left && *left < rest) throw Error(kFailedToRead);
  // The file header is dropped: the 40-byte header, colour table and rows lie in one allocation,
  // as in a packed DIB.
  rastio::DibPtr dib(static_cast<BITMAPINFOHEADER*>(std::malloc(size_t(40 + rest))));
  if (!dib) throw Error(kLowMemory);
  *dib = h;
  src.ReadExactly(reinterpret_cast<uint8_t*>(dib.get()) + 40, size_t(rest));
  return dib;
}

namespace {

std::optional<Bytes> RestAsBlock(ByteView file, size_t at) {
  // An empty remainder counts as no block, so a block that is present has at least one byte.
  if (at >= file.size()) return std::nullopt;
  return Bytes(file.begin() + ptrdiff_t(at), file.end());
}

}  // namespace

File Read(ByteView file, bool wantBlock) {
  File out;
  out.form = DetectForm(file);
  if (out.form == Form::Plain) {
    MemorySource src(file);
    out.dib = ReadBitmapPart(src);
    if (wantBlock) out.block = RestAsBlock(file, src.position());
  } else if (out.form == Form::Jpeg) {
    const uint64_t p = ReadLe32(file.data() + 10);
    // DetectForm answers Jpeg only for 14 bytes or more, so the subtraction cannot wrap.
    if (p > file.size() - kLeadSize) throw Error(kFailedToRead);
    // This is a view into the caller's bytes, not a copy: `file` must outlive the result. The JPEG
    // is not decoded here.
    out.jpeg = file.subspan(kLeadSize, size_t(p));
    if (wantBlock) out.block = RestAsBlock(file, kLeadSize + size_t(p));
  } else {
    MemorySource raw(file);
    Bzip2Source src(raw);
    out.dib = ReadBitmapPart(src);
    if (wantBlock) {
      // A missing, short or empty block is skipped: the picture stands on its own.
      try {
        uint8_t len[4];
        src.ReadExactly(len, 4);
        const uint32_t n = ReadLe32(len);
        if (n > 0) {
          Bytes block;
          // Grow as bytes arrive: the length field cannot make us allocate ahead of them.
          uint8_t piece[65536];
          while (block.size() < n) {
            const size_t got = src.Read(piece, std::min<size_t>(sizeof piece, n - block.size()));
            // With a length of 100 and only 10 bytes behind it, the second round gets 0 and the
            // partial block is discarded.
            if (got == 0) throw Error(kFailedToRead);
            block.insert(block.end(), piece, piece + got);
          }
          out.block = std::move(block);
        }
      } catch (const Error&) {
        out.block.reset();
      }
    }
  }
  return out;
}

namespace {

Bytes Bzip2(const Bytes& in) {
  // libbzip2 asks for an output buffer 1% larger than the input plus 600 bytes: 1,000,000 bytes
  // need 1,010,600. `size` goes in as the capacity and comes back as the compressed length.
  unsigned int size = unsigned(std::min<uint64_t>(in.size() + in.size() / 100 + 600, UINT32_MAX));
  if (in.size() > UINT32_MAX / 2) rastio::Fail("The picture is too large for a packed TFT file.");
  Bytes out(size);
  const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                          const_cast<char*>(reinterpret_cast<const char*>(in.data())),
                                          unsigned(in.size()), 9, 0, 0);
  if (rc != BZ_OK) rastio::Fail("The picture could not be compressed for the TFT file.");
  out.resize(size);
  return out;
}

}  // namespace

Bytes Write(const BITMAPINFOHEADER* dib, Form form, uint32_t ratio, ByteView block) {
  // The layout is not used here; the call is made for its checks, before any byte is written.
  rastio::CheckedLayout(dib);
  const uint16_t bc = dib->biBitCount;
  if (!(bc == 1 || bc == 4 || bc == 8 || bc == 24)) {
    rastio::Fail("A TFT file holds 1-, 4-, 8- or 24-bit pictures, not " + std::to_string(bc) +
                 "-bit ones; convert the picture or choose another format.");
  }
  if (block.size() > UINT32_MAX) rastio::Fail("The measurement data is too large for a TFT file.");
  Bytes out;
  switch (form) {
    case Form::Plain:
      out = rastio::WriteBmp(dib);
      out.insert(out.end(), block.begin(), block.end());
      break;
    case Form::Packed: {
      Bytes content = rastio::WriteBmp(dib);
      // The length is written even for an empty block; Read takes 0 as no block.
      AppendLe32(content, uint32_t(block.size()));
      content.insert(content.end(), block.begin(), block.end());
      out = Bzip2(content);
      break;
    }
    case Form::Jpeg: {
      // Only this form uses `ratio`: 0 becomes 1 and 250 becomes 100.
      const Bytes jpeg = rastio::EncodeJpeg(rastio::ToEncodePicture(dib), int(std::clamp<uint32_t>(ratio, 1, 100)));
      out.assign(kJpegMagic, kJpegMagic + sizeof kJpegMagic);
      AppendLe32(out, uint32_t(jpeg.size()));
      out.insert(out.end(), jpeg.begin(), jpeg.end());
      out.insert(out.end(), block.begin(), block.end());
      break;
    }
    // A Form cast from a stored number can hold any 32-bit value, so this case can be reached.
    default:
      rastio::Fail("TFT form " + std::to_string(uint32_t(form)) + " does not exist; use 0, 1 or 2.");
  }
  return out;
}

}  // namespace tft
