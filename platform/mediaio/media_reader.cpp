#include "mediaio/media_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

#include "mediaio/media_convert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace mediaio {

namespace {

constexpr AVRational k100ns = {1, 10000000};
constexpr int kIoBufferSize = 64 * 1024;

// Demuxers that read further files or URLs named inside the input. A local file or a
// memory block must not reach other local files or the network through them.
constexpr std::string_view kReferencingDemuxers[] = {
    "concat", "hls", "dash", "webm_dash_manifest", "image2", "imf",
    "sdp",    "rtsp", "rtp", "avisynth",          "vapoursynth",
};

bool IsReferencingDemuxer(const char* names) {
  // A demuxer's name may list several comma-separated aliases.
  std::string_view all(names);
  while (!all.empty()) {
    const size_t comma = all.find(',');
    const std::string_view one = all.substr(0, comma);
    for (std::string_view bad : kReferencingDemuxers) {
      if (one == bad) return true;
    }
    if (comma == std::string_view::npos) break;
    all.remove_prefix(comma + 1);
  }
  return false;
}

// "scheme://..." with a scheme of the URL whitelist; "" when the text is no URL.
std::string_view UrlScheme(std::string_view text) {
  const size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return {};
  const std::string_view scheme = text.substr(0, sep);
  for (char c : scheme) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
  }
  return scheme;
}

bool SchemeAllowed(std::string_view scheme) {
  std::string_view list(kUrlProtocols);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (list.substr(0, comma) == scheme) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool WithinLimits(int width, int height, const MediaOptions& o) {
  return width > 0 && height > 0 && width <= o.max_side && height <= o.max_side &&
         int64_t(width) * int64_t(height) <= o.max_pixels;
}

}  // namespace

// Owns every FFmpeg object of one reader; used by one thread at a time.
struct MediaReader::State {
  enum class Road { kFile, kUrl, kMemory };

  Road road = Road::kFile;
  MediaOptions options;
  std::string url;
  AVFormatContext* format = nullptr;
  AVIOContext* own_io = nullptr;  // our I/O for files and memory (AVFMT_FLAG_CUSTOM_IO)
  std::span<const uint8_t> memory;
  int64_t memory_pos = 0;
  decltype(AVFormatContext::io_open) default_io_open = nullptr;

  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  AVRational time_base = {1, 1};
  int64_t start_pts = 0;
  int64_t frame_period = 0;  // in time_base units, 0 when unknown
  bool pending = false;      // `frame` holds a decoded frame not yet handed out
  bool flushing = false;     // the demuxer is done; the decoder gives what it holds
  bool read_error = false;   // the demuxer stopped on an error rather than the end
  MediaStatus end_status = MediaStatus::kOk;  // kEnd or kDecodeError once nothing follows
  int64_t delivered = 0;
  int64_t last_pts_100ns = -1;

  MediaInfo info;
  FrameConverter converter;

  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    if (own_io != nullptr) {
      if (road == Road::kMemory) {
        av_freep(&own_io->buffer);
        avio_context_free(&own_io);
      } else {
        avio_closep(&own_io);
      }
    }
  }

  void TellOpen(const std::string& what, bool allowed) const {
    if (options.on_open) options.on_open(what, allowed);
  }

  static int ReadMemory(void* opaque, uint8_t* buf, int size) {
    State& s = *static_cast<State*>(opaque);
    const int64_t left = int64_t(s.memory.size()) - s.memory_pos;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(size, left));
    std::memcpy(buf, s.memory.data() + s.memory_pos, size_t(n));
    s.memory_pos += n;
    return n;
  }

  static int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
    State& s = *static_cast<State*>(opaque);
    const int64_t size = int64_t(s.memory.size());
    if (whence & AVSEEK_SIZE) return size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: base = 0; break;
      case SEEK_CUR: base = s.memory_pos; break;
      case SEEK_END: base = size; break;
      default: return AVERROR(EINVAL);
    }
    if (offset > size || offset < -size) return AVERROR(EINVAL);
    const int64_t target = base + offset;
    if (target < 0 || target > size) return AVERROR(EINVAL);
    s.memory_pos = target;
    return target;
  }

  // Every further open a demuxer asks for comes here. Local inputs may open nothing
  // else; URLs go on through FFmpeg's own opener, which keeps the protocol whitelist.
  static int IoOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** opts) {
    State& st = *static_cast<State*>(s->opaque);
    const std::string what = url != nullptr ? url : "";
    if (st.road != Road::kUrl || st.default_io_open == nullptr) {
      st.TellOpen(what, false);
      return AVERROR(EPERM);
    }
    st.TellOpen(what, true);
    return st.default_io_open(s, pb, url, flags, opts);
  }

  MediaStatus OpenInput();
  MediaStatus OpenDecoder();
  MediaStatus DecodeNext();  // leaves the next frame in `frame`
  int64_t FrameTime100ns() const;
};

MediaStatus MediaReader::State::OpenInput() {
  format = avformat_alloc_context();
  if (format == nullptr) return MediaStatus::kUnreadable;
  format->opaque = this;
  default_io_open = format->io_open;
  format->io_open = &State::IoOpen;

  AVDictionary* opts = nullptr;
  const AVInputFormat* input_format = nullptr;
  if (road == Road::kUrl) {
    av_dict_set(&opts, "protocol_whitelist", kUrlProtocols, 0);
    // A silent server must not stall a reader for ever: 10 s per network read.
    av_dict_set(&opts, "rw_timeout", "10000000", 0);
    TellOpen(url, true);
  } else {
    if (road == Road::kFile) {
      struct stat st {};
      if (::stat(url.c_str(), &st) != 0) return errno == ENOENT ? MediaStatus::kNotFound : MediaStatus::kUnreadable;
      if (!S_ISREG(st.st_mode)) return MediaStatus::kUnreadable;
      AVDictionary* io_opts = nullptr;
      av_dict_set(&io_opts, "protocol_whitelist", "file", 0);
      TellOpen(url, true);
      // "file:" keeps a colon in a file name from being taken for a protocol.
      const int rc = avio_open2(&own_io, ("file:" + url).c_str(), AVIO_FLAG_READ, nullptr, &io_opts);
      av_dict_free(&io_opts);
      if (rc < 0) return rc == AVERROR(ENOENT) ? MediaStatus::kNotFound : MediaStatus::kUnreadable;
    } else {
      auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
      if (buffer == nullptr) return MediaStatus::kUnreadable;
      own_io = avio_alloc_context(buffer, kIoBufferSize, 0, this, &State::ReadMemory, nullptr, &State::SeekMemory);
      if (own_io == nullptr) {
        av_free(buffer);
        return MediaStatus::kUnreadable;
      }
    }
    // Probe first, so that a demuxer which would follow names inside the file is
    // refused before it reads its header.
    if (av_probe_input_buffer2(own_io, &input_format, road == Road::kFile ? url.c_str() : "", format, 0, 0) < 0 ||
        input_format == nullptr) {
      return MediaStatus::kUnreadable;
    }
    if (IsReferencingDemuxer(input_format->name)) return MediaStatus::kRefused;
    format->pb = own_io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    av_dict_set(&opts, "protocol_whitelist", road == Road::kFile ? "file" : "none", 0);
  }
  const int rc = avformat_open_input(&format, road == Road::kUrl ? url.c_str() : "", input_format, &opts);
  av_dict_free(&opts);
  if (rc < 0) {
    if (road == Road::kUrl && rc == AVERROR_PROTOCOL_NOT_FOUND) return MediaStatus::kRefused;
    if (rc == AVERROR(ENOENT) || rc == AVERROR(ECONNREFUSED)) return MediaStatus::kNotFound;
    return rc == AVERROR(EPERM) ? MediaStatus::kRefused : MediaStatus::kUnreadable;
  }
  if (IsReferencingDemuxer(format->iformat->name) && road != Road::kUrl) return MediaStatus::kRefused;

  // Refuse a declared size beyond the limits before anything is decoded.
  bool too_large = false;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    if (p->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (p->width > 0 && p->height > 0 && !WithinLimits(p->width, p->height, options)) {
      too_large = true;
      format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  // The probing decoders of stream analysis keep to the same pixel limit.
  std::vector<AVDictionary*> stream_opts(format->nb_streams, nullptr);
  for (AVDictionary*& d : stream_opts) av_dict_set_int(&d, "max_pixels", options.max_pixels, 0);
  const int info_rc = avformat_find_stream_info(format, stream_opts.empty() ? nullptr : stream_opts.data());
  for (AVDictionary*& d : stream_opts) av_dict_free(&d);
  if (info_rc < 0 && format->nb_streams == 0) return MediaStatus::kUnreadable;

  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* s = format->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    if (s->discard == AVDISCARD_ALL) continue;
    if (s->codecpar->width > 0 && s->codecpar->height > 0 &&
        !WithinLimits(s->codecpar->width, s->codecpar->height, options)) {
      too_large = true;
      continue;
    }
    stream = int(i);
    break;
  }
  if (stream < 0) return too_large ? MediaStatus::kTooLarge : MediaStatus::kNoVideo;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
  }
  return MediaStatus::kOk;
}

MediaStatus MediaReader::State::OpenDecoder() {
  const AVStream* s = format->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
  if (codec == nullptr) return MediaStatus::kUnsupported;
  decoder = avcodec_alloc_context3(codec);
  packet = av_packet_alloc();
  frame = av_frame_alloc();
  if (decoder == nullptr || packet == nullptr || frame == nullptr) return MediaStatus::kUnreadable;
  if (avcodec_parameters_to_context(decoder, s->codecpar) < 0) return MediaStatus::kUnsupported;
  decoder->pkt_timebase = s->time_base;
  decoder->thread_count = 0;  // one per core
  decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  decoder->max_pixels = options.max_pixels;
  if (avcodec_open2(decoder, codec, nullptr) < 0) return MediaStatus::kUnsupported;

  time_base = s->time_base;
  start_pts = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  AVRational rate = s->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = s->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) {
    info.fps = av_q2d(rate);
    frame_period = av_rescale_q(1, av_inv_q(rate), time_base);
  }
  if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
    info.duration_100ns = av_rescale_q(s->duration, time_base, k100ns);
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    info.duration_100ns = av_rescale_q(format->duration, AV_TIME_BASE_Q, k100ns);
  }
  if (s->nb_frames > 0) {
    info.frames = s->nb_frames;
  } else if (info.duration_100ns > 0 && info.fps > 0) {
    info.frames = std::llround(double(info.duration_100ns) * 1e-7 * info.fps);
  }
  if (info.duration_100ns == 0 && info.frames > 0 && info.fps > 0) {
    info.duration_100ns = std::llround(double(info.frames) / info.fps * 1e7);
  }
  info.seekable = format->pb != nullptr && (format->pb->seekable & AVIO_SEEKABLE_NORMAL) && info.duration_100ns > 0;
  info.codec = codec->name;

  // The first frame settles size and pixel format: some containers declare neither,
  // and a stream whose first frame cannot be decoded is no video we can show.
  const MediaStatus first = DecodeNext();
  if (first != MediaStatus::kOk) return MediaStatus::kUnreadable;
  pending = true;
  if (!WithinLimits(frame->width, frame->height, options)) return MediaStatus::kTooLarge;
  const AVPixelFormat pix = AVPixelFormat(frame->format);
  info.bits = OutputBitsFor(pix);
  if (info.bits == 0) return MediaStatus::kUnsupported;
  info.width = frame->width;
  info.height = frame->height;
  const char* name = av_get_pix_fmt_name(pix);
  info.source_format = name != nullptr ? name : "";
  return MediaStatus::kOk;
}

// A packet that fails to decode is dropped and reading goes on; only the end of the
// input ends the loop, so a damaged file never stalls the caller.
MediaStatus MediaReader::State::DecodeNext() {
  if (end_status != MediaStatus::kOk) return end_status;
  av_frame_unref(frame);
  for (;;) {
    const int got = avcodec_receive_frame(decoder, frame);
    if (got >= 0) return MediaStatus::kOk;
    if (flushing || got == AVERROR_EOF) {
      // Drained (a broken last frame included): nothing more can arrive.
      end_status = read_error ? MediaStatus::kDecodeError : MediaStatus::kEnd;
      return end_status;
    }
    if (got != AVERROR(EAGAIN)) continue;  // a broken frame: dropped
    const int rc = av_read_frame(format, packet);
    if (rc < 0) {
      if (rc == AVERROR(EAGAIN)) continue;
      // The decoder still gives what it holds; a read error is told after that.
      flushing = true;
      read_error = rc != AVERROR_EOF && !avio_feof(format->pb);
      avcodec_send_packet(decoder, nullptr);
      continue;
    }
    if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
    av_packet_unref(packet);
  }
}

int64_t MediaReader::State::FrameTime100ns() const {
  const int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) {
    return info.fps > 0 ? std::llround(double(delivered) / info.fps * 1e7) : last_pts_100ns + 1;
  }
  return av_rescale_q(pts - start_pts, time_base, k100ns);
}

MediaReader::MediaReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
MediaReader::~MediaReader() = default;

namespace {

std::unique_ptr<MediaReader> OpenWithState(std::unique_ptr<MediaReader::State> s, MediaStatus* status,
                                    std::unique_ptr<MediaReader> (*make)(std::unique_ptr<MediaReader::State>)) {
  MediaStatus rc = s->OpenInput();
  if (rc == MediaStatus::kOk) rc = s->OpenDecoder();
  if (status != nullptr) *status = rc;
  if (rc != MediaStatus::kOk) return nullptr;
  return make(std::move(s));
}

}  // namespace

std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path_or_url, MediaStatus* status) {
  return Open(path_or_url, MediaOptions{}, status);
}

std::unique_ptr<MediaReader> MediaReader::Open(const std::string& path_or_url, MediaOptions options,
                                               MediaStatus* status) {
  auto s = std::make_unique<State>();
  s->options = std::move(options);
  s->url = path_or_url;
  const std::string_view scheme = UrlScheme(path_or_url);
  if (!scheme.empty()) {
    if (!SchemeAllowed(scheme)) {
      s->TellOpen(path_or_url, false);
      if (status != nullptr) *status = MediaStatus::kRefused;
      return nullptr;
    }
    s->road = State::Road::kUrl;
  }
  return OpenWithState(std::move(s), status,
                [](std::unique_ptr<State> st) { return std::unique_ptr<MediaReader>(new MediaReader(std::move(st))); });
}

std::unique_ptr<MediaReader> MediaReader::OpenMemory(std::span<const uint8_t> bytes, MediaStatus* status) {
  MediaOptions options;
  options.max_pixels = kMaxMemoryPixels;
  return OpenMemory(bytes, std::move(options), status);
}

std::unique_ptr<MediaReader> MediaReader::OpenMemory(std::span<const uint8_t> bytes, MediaOptions options,
                                                     MediaStatus* status) {
  auto s = std::make_unique<State>();
  s->options = std::move(options);
  s->road = State::Road::kMemory;
  s->memory = bytes;
  return OpenWithState(std::move(s), status,
                [](std::unique_ptr<State> st) { return std::unique_ptr<MediaReader>(new MediaReader(std::move(st))); });
}

const MediaInfo& MediaReader::Info() const { return state_->info; }

MediaStatus MediaReader::Read(MediaFrame& out) {
  State& s = *state_;
  for (;;) {
    if (!s.pending) {
      const MediaStatus rc = s.DecodeNext();
      if (rc != MediaStatus::kOk) return rc;
    }
    s.pending = false;
    // A frame that cannot be converted (a format change mid-stream) is dropped like a
    // frame that failed to decode; a size change is scaled to the size told at open.
    if (!s.converter.Convert(*s.frame, s.info.width, s.info.height, s.info.bits, out)) continue;
    out.pts_100ns = s.FrameTime100ns();
    out.index = s.info.fps > 0 ? std::llround(double(out.pts_100ns) * 1e-7 * s.info.fps) : s.delivered;
    s.last_pts_100ns = out.pts_100ns;
    ++s.delivered;
    return MediaStatus::kOk;
  }
}

MediaStatus MediaReader::Seek(int64_t time_100ns) {
  State& s = *state_;
  if (!s.info.seekable) return MediaStatus::kUnsupported;
  const int64_t target = s.start_pts + av_rescale_q(std::max<int64_t>(time_100ns, 0), k100ns, s.time_base);
  if (av_seek_frame(s.format, s.stream, target, AVSEEK_FLAG_BACKWARD) < 0) return MediaStatus::kUnsupported;
  avcodec_flush_buffers(s.decoder);
  s.pending = false;
  s.flushing = false;
  s.read_error = false;
  s.end_status = MediaStatus::kOk;
  for (;;) {
    const MediaStatus rc = s.DecodeNext();
    if (rc != MediaStatus::kOk) return rc;
    const int64_t pts = s.frame->best_effort_timestamp;
    // The frame shown at the target is the first whose display time reaches past it.
    if (pts == AV_NOPTS_VALUE || pts >= target || (s.frame_period > 0 && pts + s.frame_period > target)) {
      s.pending = true;
      s.delivered = pts == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, std::llround(av_q2d(s.time_base) *
                                                                                 double(pts - s.start_pts) * s.info.fps));
      return MediaStatus::kOk;
    }
  }
}

const char* StatusText(MediaStatus status) {
  switch (status) {
    case MediaStatus::kOk: return "ok";
    case MediaStatus::kEnd: return "end of the video";
    case MediaStatus::kNotFound: return "the file or stream was not found";
    case MediaStatus::kUnreadable: return "not a video that can be read (empty, truncated or of an unknown kind)";
    case MediaStatus::kUnsupported: return "the video's codec or pixel format is not supported";
    case MediaStatus::kTooLarge: return "the video's frames are larger than allowed";
    case MediaStatus::kRefused: return "the video would open other files or a protocol that is not allowed";
    case MediaStatus::kDecodeError: return "the video stopped with a read error";
    case MediaStatus::kNoVideo: return "the file holds no video stream";
  }
  return "unknown media status";
}

}  // namespace mediaio
