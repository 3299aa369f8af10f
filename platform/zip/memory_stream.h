#pragma once
// minizip's file functions over bytes in memory, shared by the archive reader (a view
// of the caller's bytes) and the writer (a buffer that grows). `Stream` has `bytes`
// (with data() and size()) and a `position`; `Write` is the stream's own write.

#include <minizip/ioapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace zip::detail {

// The stream archives are read from: a view of the caller's bytes and a position.
struct ViewStream {
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
};

inline uLong ZCALLBACK NoWrite(voidpf, voidpf, const void*, uLong) { return 0; }

template <class Stream>
uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<Stream*>(stream);
  if (s->position >= s->bytes.size()) return 0;
  const uLong n = uLong(std::min<uint64_t>(s->bytes.size() - s->position, size));
  std::memcpy(buffer, s->bytes.data() + s->position, n);
  s->position += n;
  return n;
}

template <class Stream>
ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) {
  return static_cast<Stream*>(stream)->position;
}

template <class Stream>
long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<Stream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->bytes.size(); break;
    default: return -1;
  }
  // minizip seeks backwards from the end with a wrapped unsigned offset.
  const uint64_t target = base + offset;
  if (target > s->bytes.size()) return -1;
  s->position = target;
  return 0;
}

inline voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int) { return opaque; }
inline int ZCALLBACK NoStreamError(voidpf, voidpf) { return 0; }

// The file functions over `stream`, which must outlive the archive handle.
template <class Stream>
zlib_filefunc64_def StreamFunctions(Stream& stream, write_file_func write) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream<Stream>;
  functions.zwrite_file = write;
  functions.ztell64_file = TellStream<Stream>;
  functions.zseek64_file = SeekStream<Stream>;
  functions.zclose_file = NoStreamError;
  functions.zerror_file = NoStreamError;
  functions.opaque = &stream;
  return functions;
}

}  // namespace zip::detail
