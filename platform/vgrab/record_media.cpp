#include "record_media.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "media_rate_patch.h"
#include "mediaio/media_convert.h"
#include "win/debug_output.h"

namespace vgrab {
namespace {

constexpr int kIoBuffer = 1 << 16;
// Room kept allocated past the end of the file for the index: a fixed part plus a
// share per frame (an AVI index entry is 16 bytes, an MP4 sample entry at most ~28),
// renewed every kReserveStep frames.
constexpr int64_t kReserveBase = 1 << 20;
constexpr int64_t kReservePerFrame = 32;
constexpr int64_t kReserveStep = 256;

bool disk_full_errno(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

int quality_to_qscale(int32_t quality) {
  const int q = std::clamp(quality, 1, 100);
  return 2 + (100 - q) * 29 / 99;  // 100 -> 2 (finest), 1 -> 31
}

std::atomic<bool> g_scaler_only{false};

bool GreyRowPlain(const uint8_t* in, uint8_t* luma, int width) {
  unsigned differ = 0;
  for (int x = 0; x < width; ++x) {
    const uint8_t b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
    differ |= unsigned(b ^ g) | unsigned(g ^ r);
    luma[x] = g;
  }
  return differ == 0;
}

#if defined(__x86_64__)
// Sixteen pixels a step from three 16-byte reads, the green samples gathered by byte
// shuffles, and three reads one byte on whose equal lanes show blue = green and
// green = red in each pixel (the lanes across two pixels are masked out). The steps
// stop while the last read still lies in the row; the plain form does the rest.
__attribute__((target("ssse3"))) bool GreyRowSsse3(const uint8_t* in, uint8_t* luma, int width) {
  const __m128i green0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i green1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
  const __m128i green2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
  const __m128i within0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1);
  const __m128i within1 = _mm_setr_epi8(-1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1);
  const __m128i within2 = _mm_setr_epi8(0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0);
  __m128i differ = _mm_setzero_si128();
  int x = 0;
  for (; x + 17 <= width; x += 16) {
    const uint8_t* p = in + 3 * size_t(x);
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const __m128i a = load(p), b = load(p + 16), c = load(p + 32);
    differ = _mm_or_si128(differ, _mm_andnot_si128(_mm_cmpeq_epi8(a, load(p + 1)), within0));
    differ = _mm_or_si128(differ, _mm_andnot_si128(_mm_cmpeq_epi8(b, load(p + 17)), within1));
    differ = _mm_or_si128(differ, _mm_andnot_si128(_mm_cmpeq_epi8(c, load(p + 33)), within2));
    const __m128i g = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, green0), _mm_shuffle_epi8(b, green1)),
                                   _mm_shuffle_epi8(c, green2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + x), g);
  }
  const bool tail = GreyRowPlain(in + 3 * size_t(x), luma + x, width - x);
  return tail && _mm_movemask_epi8(differ) == 0;
}
#endif

// A grey picture (every pixel's three samples equal, as a monochrome camera's are)
// straight into full-range 4:2:0 planes: the luma is the sample and the chroma 128,
// the very bytes the scaler works out from three equal samples, where the scaler
// took half the MJPEG encoder's time. False at the end of the first row holding a
// pixel whose samples differ: the scaler then converts the picture.
bool GreyToFullRange420(const uint8_t* top, ptrdiff_t linesize, int width, int height, AVFrame* dst) {
  for (int y = 0; y < height; ++y) {
    if (!GreyRow(top + linesize * y, dst->data[0] + ptrdiff_t(dst->linesize[0]) * y, width, GreyRowForm::kVector))
      return false;
  }
  const size_t chroma_width = size_t(width + 1) / 2;
  for (int plane = 1; plane <= 2; ++plane) {
    for (int y = 0; y < (height + 1) / 2; ++y)
      std::memset(dst->data[plane] + ptrdiff_t(dst->linesize[plane]) * y, 128, chroma_width);
  }
  return true;
}

}  // namespace

void SetScalerOnlyForTesting(bool on) { g_scaler_only.store(on); }

bool GreyRow(const uint8_t* in, uint8_t* luma, int width, GreyRowForm form) {
#if defined(__x86_64__)
  if (form == GreyRowForm::kVector && __builtin_cpu_supports("ssse3")) return GreyRowSsse3(in, luma, width);
#endif
  (void)form;
  return GreyRowPlain(in, luma, width);
}

// The file under the muxer: positioned writes to a descriptor, errors kept.
struct MediaFileIo {
  int fd = -1;
  int64_t pos = 0;
  int64_t end = 0;       // bytes in the file
  int64_t reserved = 0;  // blocks allocated up to here
  int error = 0;

  static int Write(void* opaque, uint8_t* buf, int size) {
    auto* io = static_cast<MediaFileIo*>(opaque);
    const uint8_t* p = buf;
    int left = size;
    while (left > 0) {
      const ssize_t n = ::pwrite(io->fd, p, size_t(left), off_t(io->pos));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        io->error = n < 0 ? errno : EIO;
        return AVERROR(io->error);
      }
      p += n;
      left -= int(n);
      io->pos += n;
      io->end = std::max(io->end, io->pos);
    }
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<MediaFileIo*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return io->end;
      case SEEK_SET: io->pos = offset; break;
      case SEEK_CUR: io->pos += offset; break;
      case SEEK_END: io->pos = io->end + offset; break;
      default: return AVERROR(EINVAL);
    }
    return io->pos;
  }
  // Allocates `bytes` past the end without growing the file. False when the disk
  // has no room; a file system without preallocation is taken as it comes.
  bool Reserve(int64_t bytes) {
    if (io_target(bytes) <= reserved) return true;
    const int rc = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(end), off_t(bytes));
    if (rc == 0) {
      reserved = end + bytes;
      return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS) {
      reserved = INT64_MAX;
      return true;
    }
    error = errno;
    return false;
  }
  int64_t io_target(int64_t bytes) const { return end + bytes; }
};

void RateFraction(double fps, int32_t* num, int32_t* den) {
  if (!std::isfinite(fps) || fps < 0.01) fps = 25.0;
  fps = std::min(fps, 1000.0);
  const double whole = std::round(fps);
  if (std::fabs(fps - whole) < 0.005) {
    *num = int32_t(whole);
    *den = 1;
  } else {
    *num = int32_t(std::lround(fps * 100));
    *den = 100;
  }
}

struct MediaWriter::State {
  MediaWriterOptions options;
  std::string path;
  MediaFileIo io;
  AVFormatContext* oc = nullptr;
  AVIOContext* avio = nullptr;
  AVCodecContext* enc = nullptr;
  AVStream* st = nullptr;
  AVFrame* src = nullptr;  // BGR24 view of the caller's rows, set for each write
  // Pictures in the encoder's pixel format, made as needed and reused: a frame-
  // threaded encoder (MJPEG's) holds each picture until one of its threads has
  // encoded it, so a write takes one it has let go. Reusing a single picture made
  // av_frame_make_writable allocate a new one and copy the held one's pixels into it
  // every frame, only for the conversion to overwrite them.
  std::vector<AVFrame*> pictures;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  int enc_width = 0, enc_height = 0;
  int64_t frames = 0;
  double measured_fps = 0;
  bool header = false;
  bool closed = false;
  bool failed = false;
  std::string error;
  const char* encoder = "";

  ~State() {
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&src);
    for (AVFrame*& f : pictures) av_frame_free(&f);
    avcodec_free_context(&enc);
    if (oc != nullptr) avformat_free_context(oc);
    if (avio != nullptr) {
      av_freep(&avio->buffer);
      avio_context_free(&avio);
    }
    if (io.fd >= 0) {
      // Blocks reserved past the end go back to the file system.
      if (io.reserved != INT64_MAX) (void)::ftruncate(io.fd, off_t(io.end));
      ::close(io.fd);
    }
  }

  bool Fail(const std::string& why) {
    failed = true;
    if (error.empty()) error = why + (io.error != 0 ? std::string(": ") + std::strerror(io.error) : std::string());
    return false;
  }

  // A picture no encoder thread holds; null when out of memory.
  AVFrame* FreePicture() {
    for (AVFrame* f : pictures)
      if (av_frame_is_writable(f)) return f;
    AVFrame* f = av_frame_alloc();
    if (f == nullptr) return nullptr;
    f->format = enc->pix_fmt;
    f->width = enc_width;
    f->height = enc_height;
    if (av_frame_get_buffer(f, 0) < 0) {
      av_frame_free(&f);
      return nullptr;
    }
    pictures.push_back(f);
    return f;
  }

  bool Drain() {
    for (;;) {
      const int rc = avcodec_receive_packet(enc, pkt);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail("encoding failed");
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      const int wrc = av_interleaved_write_frame(oc, pkt);
      av_packet_unref(pkt);
      if (wrc < 0 || io.error != 0) return Fail("writing failed");
    }
  }
};

MediaWriter::MediaWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

MediaWriter::~MediaWriter() { Close(); }

std::unique_ptr<MediaWriter> MediaWriter::Open(const std::string& path, const MediaWriterOptions& o,
                                               std::string* error) {
  auto s = std::make_unique<State>();
  s->options = o;
  s->path = path;
  auto fail = [&](const std::string& why) -> std::unique_ptr<MediaWriter> {
    if (error != nullptr) *error = why;
    const bool created = s->io.fd >= 0;
    s.reset();
    if (created) ::unlink(path.c_str());
    return nullptr;
  };
  if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384 || o.rate_num <= 0 || o.rate_den <= 0) {
    return fail("bad video size or rate");
  }
  const bool mp4 = o.codec == MediaCodec::kH264;
  const AVCodec* codec = nullptr;
  if (mp4) {
    codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
      win::OutputDebugText("vgrab: no H.264 encoder; recording MPEG-4 part 2\n");
      codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    }
  } else {
    codec = avcodec_find_encoder(o.codec == MediaCodec::kMjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_RAWVIDEO);
  }
  if (codec == nullptr) return fail("no encoder");
  s->encoder = codec->name;

  if (avformat_alloc_output_context2(&s->oc, nullptr, mp4 ? "mp4" : "avi", nullptr) < 0 || s->oc == nullptr) {
    return fail("no muxer");
  }
  s->enc = avcodec_alloc_context3(codec);
  s->st = avformat_new_stream(s->oc, nullptr);
  s->pkt = av_packet_alloc();
  s->src = av_frame_alloc();
  if (s->enc == nullptr || s->st == nullptr || s->pkt == nullptr || s->src == nullptr) {
    return fail("out of memory");
  }
  AVCodecContext* enc = s->enc;
  // 4:2:0 encoders need even sides: the last odd row or column is left out.
  const bool subsampled = o.codec != MediaCodec::kUncompressed;
  s->enc_width = subsampled ? o.width & ~1 : o.width;
  s->enc_height = subsampled ? o.height & ~1 : o.height;
  if (s->enc_width < 2 || s->enc_height < 2) return fail("bad video size or rate");
  enc->width = s->enc_width;
  enc->height = s->enc_height;
  enc->time_base = AVRational{o.rate_den, o.rate_num};
  enc->thread_count = 0;  // the encoder's own threads, as many as it finds useful
  enc->framerate = AVRational{o.rate_num, o.rate_den};
  s->st->time_base = enc->time_base;
  s->st->avg_frame_rate = enc->framerate;
  AVDictionary* opts = nullptr;
  switch (o.codec) {
    case MediaCodec::kMjpeg:
      enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
      enc->color_range = AVCOL_RANGE_JPEG;
      enc->flags |= AV_CODEC_FLAG_QSCALE;
      enc->global_quality = FF_QP2LAMBDA * quality_to_qscale(o.quality);
      break;
    case MediaCodec::kUncompressed:
      enc->pix_fmt = AV_PIX_FMT_BGR24;
      // One thread: it encodes each frame within the call, so Write can hand it the
      // caller's rows (a copy is all it does; frame threads only held them longer).
      enc->thread_count = 1;
      break;
    case MediaCodec::kH264: {
      enc->pix_fmt = AV_PIX_FMT_YUV420P;
      // About 0.1 bit a pixel at the frame rate, scaled by the user's percentage.
      const double fps = double(o.rate_num) / o.rate_den;
      const double base = double(s->enc_width) * s->enc_height * fps * 0.1;
      enc->bit_rate = int64_t(std::clamp(base * std::clamp(o.bitrate_scale, 1, 1000) / 100.0, 1e5, 4e8));
      enc->gop_size = std::clamp(int(std::lround(fps * 2)), 1, 600);
      // Without the caller's preset: ultrafast with CABAC, three B-frames and the
      // macroblock tree over a 10-frame lookahead. On a camera's noisy frames at this
      // bit rate, veryfast took 41 ms of CPU a 1920 x 1080 frame, so two cores kept 25
      // to 44 of a camera's 52 frames a second; these take 17.5 ms, PSNR 44.5 dB where
      // veryfast gave 43.9 and SSIM the same (0.9688), for 3 % more bytes (3840 x 2160:
      // 71 ms against 158, 44.5 dB / 0.968 against 43.5 / 0.966). Plain ultrafast
      // (11 ms) lost SSIM; superfast lost 1.3 dB to its adaptive quantisation.
      if (std::strcmp(codec->name, "libx264") == 0) {
        av_dict_set(&opts, "preset", o.preset != nullptr ? o.preset : kLiveX264Preset, 0);
        if (o.preset == nullptr) av_dict_set(&opts, "x264-params", kLiveX264Params, 0);
      }
      break;
    }
  }
  if (s->oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int open_rc = avcodec_open2(enc, codec, &opts);
  av_dict_free(&opts);
  if (open_rc < 0) return fail(std::string("encoder ") + codec->name + " not opened");
  if (avcodec_parameters_from_context(s->st->codecpar, enc) < 0) return fail("stream not described");

  if (o.codec != MediaCodec::kUncompressed && s->FreePicture() == nullptr) return fail("out of memory");
  s->sws = mediaio::NewFrameScaler(s->enc_width, s->enc_height, AV_PIX_FMT_BGR24, s->enc_width, s->enc_height,
                                   enc->pix_fmt, SWS_BILINEAR);
  if (s->sws == nullptr) return fail("no converter");

  s->io.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (s->io.fd < 0) return fail(std::string("cannot create the file: ") + std::strerror(errno));
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  if (buffer == nullptr) return fail("out of memory");
  s->avio = avio_alloc_context(buffer, kIoBuffer, 1, &s->io, nullptr, &MediaFileIo::Write, &MediaFileIo::Seek);
  if (s->avio == nullptr) {
    av_free(buffer);
    return fail("out of memory");
  }
  s->avio->seekable = AVIO_SEEKABLE_NORMAL;
  s->oc->pb = s->avio;
  s->oc->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (!s->io.Reserve(kReserveBase) || avformat_write_header(s->oc, nullptr) < 0) {
    return fail(std::string("header not written") + (s->io.error ? std::string(": ") + std::strerror(s->io.error) : ""));
  }
  s->header = true;
  return std::unique_ptr<MediaWriter>(new MediaWriter(std::move(s)));
}

bool MediaWriter::Write(const uint8_t* rows, size_t stride, bool bottom_up) {
  State& s = *state_;
  if (s.closed || s.failed || rows == nullptr) return false;
  if (s.frames % kReserveStep == 0 && !s.io.Reserve(kReserveBase + (s.frames + 2 * kReserveStep) * kReservePerFrame)) {
    // Too little room left for the index: stop here while it still fits.
    return s.Fail("disk full");
  }
  const int h = s.enc_height;
  const uint8_t* top = bottom_up ? rows + stride * size_t(s.options.height - 1) : rows;
  // The caller's rows as a frame without a copy: a reference whose release frees
  // nothing, so the threaded conversion can hold it for the call.
  AVFrame* src = s.src;
  src->format = AV_PIX_FMT_BGR24;
  src->width = s.enc_width;
  src->height = h;
  src->data[0] = const_cast<uint8_t*>(top);
  src->linesize[0] = bottom_up ? -int(stride) : int(stride);
  src->buf[0] = av_buffer_create(const_cast<uint8_t*>(rows), stride * size_t(s.options.height), [](void*, uint8_t*) {},
                                 nullptr, AV_BUFFER_FLAG_READONLY);
  if (src->buf[0] == nullptr) return s.Fail("out of memory");
  if (s.options.codec == MediaCodec::kUncompressed) {
    // The rows already are the encoder's BGR24: it takes them as they lie (on one
    // thread and without delay it is done with them once its packet is out), one
    // copy fewer than converting them into a frame of its own first.
    src->pts = s.frames;
    const bool sent = avcodec_send_frame(s.enc, src) >= 0;
    const bool drained = sent && s.Drain();
    av_frame_unref(src);
    if (!sent) return s.Fail("encoding failed");
    if (!drained) return false;
    ++s.frames;
    return true;
  }
  AVFrame* dst = s.FreePicture();
  if (dst == nullptr) {
    av_frame_unref(src);
    return s.Fail("out of memory");
  }
  const bool grey = s.options.codec == MediaCodec::kMjpeg && !g_scaler_only.load(std::memory_order_relaxed) &&
                    GreyToFullRange420(top, src->linesize[0], s.enc_width, h, dst);
  const bool converted = grey || sws_scale_frame(s.sws, dst, src) >= 0;
  av_frame_unref(src);
  if (!converted) return s.Fail("conversion failed");
  dst->pts = s.frames;
  if (avcodec_send_frame(s.enc, dst) < 0) return s.Fail("encoding failed");
  if (!s.Drain()) return false;
  ++s.frames;
  return true;
}

bool MediaWriter::Close() {
  State& s = *state_;
  if (s.closed) return !s.failed;
  s.closed = true;
  if (!s.header) return false;
  bool ok = true;
  // After a failed write the encoder's queued frames are dropped; the index of the
  // frames already in the file is still written.
  if (!s.failed && avcodec_send_frame(s.enc, nullptr) >= 0) ok = s.Drain();
  const int saved = s.io.error;
  s.io.error = 0;
  if (av_write_trailer(s.oc) < 0 || s.io.error != 0) ok = false;
  avio_flush(s.avio);
  if (s.io.error != 0) ok = false;
  if (ok && s.measured_fps > 0) {
    // The file is whole without this: a header that cannot be rewritten keeps the estimate.
    int32_t num = 0, den = 0;
    RateFraction(s.measured_fps, &num, &den);
    const bool rewritten = s.options.codec == MediaCodec::kH264 ? RewriteMp4Rate(s.io.fd, s.io.end, s.measured_fps)
                                                                : RewriteAviRate(s.io.fd, s.io.end, num, den);
    if (!rewritten) win::OutputDebugText("vgrab: the recording's header keeps its estimated frame rate\n");
  }
  if (s.io.error == 0) s.io.error = saved;
  if (!ok && s.error.empty()) s.Fail("index not written");
  return ok && !s.failed;
}

void MediaWriter::SetMeasuredRate(double fps) {
  if (fps > 0 && std::isfinite(fps)) state_->measured_fps = fps;
}

int64_t MediaWriter::Frames() const { return state_->frames; }
uint64_t MediaWriter::Bytes() const { return uint64_t(state_->io.end); }
bool MediaWriter::DiskFull() const { return disk_full_errno(state_->io.error); }
const std::string& MediaWriter::Error() const { return state_->error; }
const char* MediaWriter::EncoderName() const { return state_->encoder; }

}  // namespace vgrab
