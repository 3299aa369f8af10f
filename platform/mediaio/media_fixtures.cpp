/*
 * Makes test videos and faulty inputs in memory, and serves a block of bytes to one TCP client on
 * the loopback address. Encode draws each pattern frame, converts it where the encoder wants
 * another pixel format, and has Drain hand the packets to a Muxer, whose output gathers in a
 * MemorySink. A Muxer has to be started, given a stream and a header, fed packets and finished
 * before its bytes are taken. Pattern and FrameNumberOf rest on the same green formula, so the two
 * must change together.
 */
#include "mediaio/media_fixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace mediaio {

namespace {

// A seekable output into memory: AVI and MP4 go back to fill in sizes at the end.
struct MemorySink {
  std::vector<uint8_t> bytes;
  int64_t pos = 0;

  static int Write(void* opaque, uint8_t* buf, int size) {
    auto& s = *static_cast<MemorySink*>(opaque);
    if (size < 0) return AVERROR(EINVAL);
    // Writing before the end overwrites in place, which is how sizes get patched. Past the end the
    // vector grows, and resize zeroes any gap: with 100 bytes held and pos 120, writing 10 gives
    // 130 bytes with 100 to 119 zero.
    const size_t end = size_t(s.pos) + size_t(size);
    if (end > s.bytes.size()) s.bytes.resize(end);
    std::memcpy(s.bytes.data() + s.pos, buf, size_t(size));
    s.pos = int64_t(end);
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& s = *static_cast<MemorySink*>(opaque);
    // A size query must leave pos alone, so it is answered before whence is read as a position.
    if (whence & AVSEEK_SIZE) return int64_t(s.bytes.size());
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = s.pos; break;
      case SEEK_END: base = int64_t(s.bytes.size()); break;
      default: return AVERROR(EINVAL);
    }
    // Positions before the start are refused; one past the end is accepted, since Write fills the
    // gap.
    if (base + offset < 0) return AVERROR(EINVAL);
    s.pos = base + offset;
    return s.pos;
  }
};

// The two formats differ for MJPEG alone: both have the same memory layout, but the J name also
// says full range.
struct KindFacts {
  const char* muxer;
  const char* encoder;
  AVPixelFormat encode_format;  // what the encoder takes
  AVPixelFormat label_format;   // what the frame is called (the JPEG range alias)
  bool full_range;
};

KindFacts FactsOf(FixtureKind kind) {
  switch (kind) {
    case FixtureKind::kMjpegAvi: return {"avi", "mjpeg", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, true};
    case FixtureKind::kRawAvi: return {"avi", "rawvideo", AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR24, true};
    case FixtureKind::kH264Mp4: return {"mp4", "libx264", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, false};
    case FixtureKind::kH264Ts: return {"mpegts", "libx264", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, false};
    case FixtureKind::kRaw48Nut: return {"nut", "rawvideo", AV_PIX_FMT_RGB48LE, AV_PIX_FMT_RGB48LE, true};
  }
  return {"avi", "mjpeg", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, true};
}

// Owns a muxer writing into a MemorySink; frees everything on every road out.
class Muxer {
 public:
  bool Start(const char* muxer, std::string* error) {
    if (avformat_alloc_output_context2(&oc_, nullptr, muxer, nullptr) < 0 || oc_ == nullptr) {
      return Fail(error, std::string("no muxer ") + muxer);
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    // The context keeps the address of sink_, so a Muxer has to stay where it is once started.
    io_ = avio_alloc_context(buffer, kBuffer, 1, &sink_, nullptr, &MemorySink::Write, &MemorySink::Seek);
    if (io_ == nullptr) {
      // The buffer has no other owner until the context exists, so it is freed here by hand.
      av_free(buffer);
      return Fail(error, "no I/O context");
    }
    oc_->pb = io_;
    // Tells libavformat that the I/O context belongs to the caller, so it does not close it.
    oc_->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
  }
  AVFormatContext* context() const { return oc_; }
  // Writing the trailer may seek back into the header, so bytes taken before this step would be an
  // unfinished file.
  bool Finish(std::string* error) {
    if (av_write_trailer(oc_) < 0) return Fail(error, "trailer not written");
    avio_flush(io_);
    return true;
  }
  std::vector<uint8_t> Take() { return std::move(sink_.bytes); }
  ~Muxer() {
    // Freeing the format context leaves the custom I/O context alone, so that follows separately.
    // The buffer is freed through io_ because libavformat may have replaced the one allocated in
    // Start.
    avformat_free_context(oc_);
    if (io_ != nullptr) {
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
  }
  // Returns false so that callers can report and leave in one statement. A null error is accepted,
  // and a later text replaces an earlier one.
  static bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
  }

 private:
  static constexpr int kBuffer = 64 * 1024;
  MemorySink sink_;
  AVFormatContext* oc_ = nullptr;
  AVIOContext* io_ = nullptr;
};

// FFmpeg's free functions take the address of the pointer and null it; the by-value parameter
// gives them a local one to clear.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Writes out every packet the encoder has ready. Wanting more input (EAGAIN) and being fully
// flushed (EOF) both count as success, so the same call serves after each frame and after the
// final flush.
bool Drain(AVCodecContext* enc, AVFormatContext* oc, AVStream* st, AVPacket* pkt, std::string* error) {
  for (;;) {
    const int rc = avcodec_receive_packet(enc, pkt);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return Muxer::Fail(error, "encoder failed");
    // Without a duration the MP4 muxer's edit list cuts the last frame off.
    if (pkt->duration == 0) pkt->duration = 1;
    // The muxer may have changed the stream's time base while writing the header. In MPEG-TS, at
    // 90 kHz, frame 1 of a 25 fps video goes from 1 to 3600. The duration is rescaled too, so it
    // must be set before this.
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    // The muxer takes over the packet's data and leaves pkt blank, ready for the next receive.
    if (av_interleaved_write_frame(oc, pkt) < 0) return Muxer::Fail(error, "packet not written");
  }
}

// The source frame: the pattern in the byte order of `format` (BGR24 or RGB48LE).
void FillSource(AVFrame* f, int n) {
  const bool deep = f->format == AV_PIX_FMT_RGB48LE;
  const std::vector<uint8_t> p = MediaFixtures::Pattern(f->width, f->height, deep ? 48 : 24, n);
  // Pattern rows are packed, while frame rows lie linesize apart and may carry padding, so rows
  // are copied one at a time.
  const size_t row = size_t(f->width) * (deep ? 6 : 3);
  for (int y = 0; y < f->height; ++y) {
    uint8_t* dst = f->data[0] + size_t(y) * size_t(f->linesize[0]);
    const uint8_t* src = p.data() + size_t(y) * row;
    if (!deep) {
      std::memcpy(dst, src, row);
      continue;
    }
    for (int x = 0; x < f->width; ++x) {  // BGR -> RGB, two bytes each
      std::memcpy(dst + x * 6, src + x * 6 + 4, 2);
      std::memcpy(dst + x * 6 + 2, src + x * 6 + 2, 2);
      std::memcpy(dst + x * 6 + 4, src + x * 6, 2);
    }
  }
}

std::vector<uint8_t> Failed(std::string* error, const std::string& what) {
  Muxer::Fail(error, what);
  return {};
}

// The array parameters admit four-character literals, so the length never changes and the file's
// sizes and offsets still hold. Empty input comes back empty.
std::vector<uint8_t> ReplaceAll(std::vector<uint8_t> bytes, const char (&from)[5], const char (&to)[5]) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, from, 4) == 0) std::memcpy(bytes.data() + i, to, 4);
  }
  return bytes;
}

}  // namespace

std::vector<uint8_t> MediaFixtures::Pattern(int width, int height, int bits, int n) {
  const size_t pixel = bits == 48 ? 6 : 3;
  std::vector<uint8_t> out(size_t(width) * size_t(height) * pixel);
  // The green level repeats every 30 frames: frame 30 has the same green as frame 0, so a frame
  // number can be recovered only modulo 30.
  const int step = n % 30;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned b = unsigned(16 + 2 * x + step) & 255u;
      // Green is the same over the whole frame and peaks at 20 + 6 * 29 = 194, so it needs no
      // mask. Blue and red do wrap, blue at x = 120 in frame 0 and red at y = 80.
      const unsigned g = unsigned(20 + 6 * step);
      const unsigned r = unsigned(16 + 3 * y) & 255u;
      uint8_t* p = out.data() + (size_t(y) * size_t(width) + size_t(x)) * pixel;
      if (bits != 48) {
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        continue;
      }
      // Low bytes that vary too, so a reader that drops them is caught.
      const unsigned v[3] = {b << 8 | ((x * 7 + n * 13) & 255u), g << 8 | ((y * 11) & 255u),
                             r << 8 | ((x + y + n) & 255u)};
      // Low byte first. At x = 0 in frame 1, blue is 17 with low byte 13, stored as 13, 17; the
      // high byte equals the 24-bit pattern's value.
      for (int c = 0; c < 3; ++c) {
        p[2 * c] = uint8_t(v[c] & 255u);
        p[2 * c + 1] = uint8_t(v[c] >> 8);
      }
    }
  }
  return out;
}

// Averages green over tightly packed rows and inverts 20 + 6 * step. Levels are 6 apart, so a mean
// that is off by less than 3 still gives the right number: 81.5 gives 10.25, hence 10.
int MediaFixtures::FrameNumberOf(const uint8_t* bgr24, int width, int height) {
  double sum = 0;
  const size_t count = size_t(width) * size_t(height);
  for (size_t i = 0; i < count; ++i) sum += bgr24[i * 3 + 1];
  // An empty frame has mean 0, which works out below zero and is clamped to frame 0.
  const double mean = count > 0 ? sum / double(count) : 0;
  return std::clamp(int(std::lround((mean - 20.0) / 6.0)), 0, 29);
}

std::vector<uint8_t> MediaFixtures::Encode(const FixtureVideo& video, std::string* error) {
  const KindFacts facts = FactsOf(video.kind);
  // Declared before the encoder, frames and packet, so it is destroyed after them on every return.
  Muxer mux;
  if (!mux.Start(facts.muxer, error)) return {};
  AVFormatContext* oc = mux.context();
  const AVCodec* codec = avcodec_find_encoder_by_name(facts.encoder);
  if (codec == nullptr) return Failed(error, std::string("no encoder ") + facts.encoder);
  AVStream* st = avformat_new_stream(oc, nullptr);
  std::unique_ptr<AVCodecContext, CodecDeleter> enc(avcodec_alloc_context3(codec));
  if (st == nullptr || enc == nullptr) return {};
  enc->width = video.width;
  enc->height = video.height;
  enc->pix_fmt = facts.label_format;
  enc->time_base = AVRational{1, video.fps};
  enc->framerate = AVRational{video.fps, 1};
  enc->gop_size = video.gop;
  enc->color_range = facts.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  enc->thread_count = 1;  // one thread: the files come out the same every run
  // This is a request; writing the header may replace it, hence the rescale in Drain.
  st->time_base = enc->time_base;
  AVDictionary* opts = nullptr;
  if (video.kind == FixtureKind::kMjpegAvi) {
    // Fine quantisation: the tests state a small error.
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in lambda units, so quantiser 2 is 2 * FF_QP2LAMBDA.
    enc->global_quality = FF_QP2LAMBDA * 2;
  }
  if (codec->id == AV_CODEC_ID_H264) {
    av_dict_set(&opts, "preset", "superfast", 0);
    av_dict_set(&opts, "crf", "12", 0);
    av_dict_set_int(&opts, "keyint_min", video.gop, 0);
    // Without scene-cut detection key frames fall by gop_size alone: a gop of 10 gives frames 0,
    // 10 and 20.
    av_dict_set(&opts, "sc_threshold", "0", 0);
  }
  // Containers such as MP4 keep the codec's parameter sets in the file header. The encoder must
  // know this before it is opened.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int open_rc = avcodec_open2(enc.get(), codec, &opts);
  // Opening leaves the options it did not use in the dictionary, so it is freed whether or not
  // opening worked.
  av_dict_free(&opts);
  if (open_rc < 0) return Failed(error, "encoder not opened");
  // The parameters are copied after opening, because the encoder's header data does not exist
  // earlier, and the muxer needs them for its header.
  if (avcodec_parameters_from_context(st->codecpar, enc.get()) < 0 || avformat_write_header(oc, nullptr) < 0) {
    return Failed(error, "header not written");
  }

  const AVPixelFormat source_format = facts.encode_format == AV_PIX_FMT_RGB48LE ? AV_PIX_FMT_RGB48LE : AV_PIX_FMT_BGR24;
  std::unique_ptr<AVFrame, FrameDeleter> src(av_frame_alloc());
  std::unique_ptr<AVFrame, FrameDeleter> dst(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
  src->format = source_format;
  src->width = video.width;
  src->height = video.height;
  dst->format = facts.encode_format;
  dst->width = video.width;
  dst->height = video.height;
  if (av_frame_get_buffer(src.get(), 0) < 0 || av_frame_get_buffer(dst.get(), 0) < 0) return {};
  // Stays null for the raw kinds, whose source is already in the encoder's format, so their pixels
  // reach the file unchanged.
  std::unique_ptr<SwsContext, SwsDeleter> sws;
  if (source_format != facts.encode_format) {
    sws.reset(sws_getContext(video.width, video.height, source_format, video.width, video.height, facts.encode_format,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr));
    if (sws == nullptr) return {};
    // RGB goes in at full range; the output is BT.601, full range for MJPEG and limited for H.264.
    // The last three values leave brightness, contrast and saturation as they are (1 << 16 is
    // 1.0).
    sws_setColorspaceDetails(sws.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU601),
                             facts.full_range ? 1 : 0, 0, 1 << 16, 1 << 16);
  }
  for (int n = 0; n < video.frames; ++n) {
    // The encoder may still hold a reference to the previous frame's buffer; drawing into it would
    // alter a frame already queued.
    if (av_frame_make_writable(src.get()) < 0 || av_frame_make_writable(dst.get()) < 0) return {};
    FillSource(src.get(), n);
    AVFrame* in = src.get();
    if (sws != nullptr) {
      sws_scale(sws.get(), src->data, src->linesize, 0, video.height, dst->data, dst->linesize);
      in = dst.get();
    }
    // The encoder was opened with the label format, so the frame must carry that name when sent.
    in->format = facts.label_format;
    in->color_range = enc->color_range;
    in->pts = n;
    if (avcodec_send_frame(enc.get(), in) < 0 || !Drain(enc.get(), oc, st, pkt.get(), error)) {
      return Failed(error, "frame not encoded");
    }
    // Puts the real format back for the next round, which reuses the frame. This changes something
    // for MJPEG only.
    in->format = in == src.get() ? source_format : facts.encode_format;
  }
  // A null frame starts the flush: the encoder gives up the frames it held back, and they must be
  // written before the trailer.
  avcodec_send_frame(enc.get(), nullptr);
  if (!Drain(enc.get(), oc, st, pkt.get(), error) || !mux.Finish(error)) return {};
  return mux.Take();
}

bool MediaFixtures::Write(const std::string& path, const FixtureVideo& video, std::string* error) {
  const std::vector<uint8_t> bytes = Encode(video, error);
  // The file is opened after this check, so a failed encode leaves an existing file at path
  // untouched.
  if (bytes.empty()) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!f) return Muxer::Fail(error, "cannot write " + path);
  return true;
}

// Fills in the stream parameters by hand with no encoder, so a huge size can be claimed without
// allocating a frame of it.
std::vector<uint8_t> MediaFixtures::ClaimedSizeAvi(int width, int height, std::string* error) {
  Muxer mux;
  if (!mux.Start("avi", error)) return {};
  AVFormatContext* oc = mux.context();
  AVStream* st = avformat_new_stream(oc, nullptr);
  if (st == nullptr) return {};
  st->time_base = AVRational{1, 25};
  st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  st->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
  st->codecpar->format = AV_PIX_FMT_BGR24;
  st->codecpar->bits_per_coded_sample = 24;
  st->codecpar->width = width;
  st->codecpar->height = height;
  if (avformat_write_header(oc, nullptr) < 0) return Failed(error, "header not written");
  std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
  for (int n = 0; n < 3; ++n) {
    // A real 5000 x 4000 BGR24 frame would take 60,000,000 bytes; each packet here has 16 whatever
    // the header says.
    if (av_new_packet(pkt.get(), 16) < 0) return {};
    std::memset(pkt->data, 0x55, 16);
    pkt->pts = pkt->dts = n;
    pkt->stream_index = st->index;
    pkt->flags |= AV_PKT_FLAG_KEY;
    if (av_interleaved_write_frame(oc, pkt.get()) < 0) return Failed(error, "packet not written");
  }
  if (!mux.Finish(error)) return {};
  return mux.Take();
}

std::vector<uint8_t> MediaFixtures::UnknownCodecAvi(std::string* error) {
  std::vector<uint8_t> avi = Encode(FixtureVideo{.kind = FixtureKind::kMjpegAvi, .frames = 3}, error);
  // Both the stream handler and the bitmap header's compression carry the code.
  return ReplaceAll(std::move(avi), "MJPG", "QZ9Q");
}

std::string MediaFixtures::ConcatPlaylist(const std::string& target) {
  // The target goes between the quotes as it is, so it must not contain a single quote or a line
  // break.
  return "ffconcat version 1.0\nfile '" + target + "'\n";
}

LoopbackSender::LoopbackSender(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads back which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 1) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listen_fd_);
    // With -1 here, port_ still 0 and no thread started, the destructor has nothing to do.
    listen_fd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  // Started last, because Serve reads bytes_ and listen_fd_ from the new thread.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackSender::~LoopbackSender() {
  // Shutting the listening socket down wakes an accept that no client will answer.
  if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
  // The join comes before the close, so the descriptor number cannot be reused while Serve may
  // still be using it.
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void LoopbackSender::Serve() {
  const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  size_t sent = 0;
  while (sent < bytes_.size()) {
    // One send may take part of the data: if 65,536 of 100,000 bytes go out, the next starts there
    // with 34,464 left. MSG_NOSIGNAL turns a client that has gone away into an error return
    // instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += size_t(n);
  }
  ::close(fd);
}

std::vector<uint8_t> MediaFixtures::SoundOnlyWav() {
  constexpr uint32_t kSamples = 800, kData = kSamples * 2;
  // A 44-byte header plus 1600 bytes of samples, zeroed at once, so only the header needs writing.
  std::vector<uint8_t> b(44 + kData, 0);
  size_t at = 0;
  const auto text = [&](const char (&t)[5]) {
    for (int i = 0; i < 4; ++i) b[at++] = uint8_t(t[i]);
  };
  // Writes the low byte first, as WAV requires: 8000 (0x1F40) in four bytes is 40 1F 00 00.
  const auto number = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at++] = uint8_t(v >> (8 * i));
  };
  text("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 36 + 1600 = 1636 of 1644.
  number(36 + kData, 4);
  text("WAVE");
  text("fmt ");
  number(16, 4);
  number(1, 2);  // PCM
  number(1, 2);  // mono
  number(8000, 4);
  // Bytes per second, which must agree with the fields around it: 8000 samples of 2 bytes in one
  // channel.
  number(16000, 4);
  number(2, 2);
  number(16, 2);
  text("data");
  number(kData, 4);
  return b;  // then silence
}

}  // namespace mediaio
