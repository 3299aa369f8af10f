// Test support: writes the small video files that tests of the reader, the player and
// the capture engine read, from a known per-frame pattern, with FFmpeg's own encoders
// and muxers (kept apart from the reader under test). Also a loopback server that
// sends a stream to one client.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace mediaio {

enum class FixtureKind {
  kMjpegAvi,   // MJPEG in AVI (yuvj420p)
  kRawAvi,     // uncompressed BGR24 in AVI: decodes to exactly the pattern
  kH264Mp4,    // H.264 (libx264) in MP4, key frame every `gop` frames
  kH264Ts,     // H.264 in MPEG-TS, the stream form
  kRaw48Nut,   // uncompressed 16-bit RGB in NUT: decodes to exactly the 48-bit pattern
};

struct FixtureVideo {
  FixtureKind kind = FixtureKind::kMjpegAvi;
  int width = 64;
  int height = 48;
  int frames = 30;
  int fps = 25;
  int gop = 10;
};

class MediaFixtures {
 public:
  // Frame n of the pattern as packed top-down BGR24 (bits 24) or little-endian BGR48
  // (bits 48). Each frame differs by a flat step in green, so a decoded frame tells
  // its number even through lossy codecs: see FrameNumberOf.
  static std::vector<uint8_t> Pattern(int width, int height, int bits, int n);
  // The pattern number whose green level is nearest a decoded BGR24 frame's mean green.
  static int FrameNumberOf(const uint8_t* bgr24, int width, int height);

  // The encoded file in memory; empty with *error set on failure.
  static std::vector<uint8_t> Encode(const FixtureVideo& video, std::string* error);
  // Encode() written to a file.
  static bool Write(const std::string& path, const FixtureVideo& video, std::string* error);

  // Faulty inputs.
  // Raw-video AVI whose headers claim width x height while every frame holds 16 bytes.
  static std::vector<uint8_t> ClaimedSizeAvi(int width, int height, std::string* error);
  // An MJPEG AVI whose codec code names no codec anyone knows.
  static std::vector<uint8_t> UnknownCodecAvi(std::string* error);
  // A concatenation playlist naming `target`.
  static std::string ConcatPlaylist(const std::string& target);
  // A tenth of a second of 8 kHz mono silence as a WAV file: sound, no picture.
  static std::vector<uint8_t> SoundOnlyWav();
};

// Listens on 127.0.0.1 (an ephemeral port), sends `bytes` to the first client that
// connects, then closes. The destructor stops a server nobody connected to.
class LoopbackSender {
 public:
  explicit LoopbackSender(std::vector<uint8_t> bytes);
  ~LoopbackSender();
  LoopbackSender(const LoopbackSender&) = delete;
  LoopbackSender& operator=(const LoopbackSender&) = delete;

  int port() const { return port_; }  // 0 when the socket could not be opened
  std::string url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve();

  std::vector<uint8_t> bytes_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace mediaio
