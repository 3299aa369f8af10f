// The motorised nosepiece's serial frames: a 10-byte command (move to a position, or
// report the position) with a check byte, and the 7-byte position report the
// nosepiece sends in answer or on its own. Replies are found in a receive buffer
// that collects whatever the port delivered, in pieces of any size; bytes that are
// no reply are skipped. No Qt: the parser is fuzzed on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrix::camera {

inline constexpr size_t kNoseCommandSize = 10;
inline constexpr size_t kNoseReplySize = 7;
inline constexpr uint8_t kNoseMove = 0x83, kNoseReport = 0x84;
// A receive buffer without a reply header keeps this many of its last bytes: a
// header cut by a read is one byte shorter than the reply's fixed part.
inline constexpr size_t kNoseKeptTail = 5;

using NoseCommand = std::array<uint8_t, kNoseCommandSize>;

// 5A A5 06 <command> 10 03 01 00 <argument> <sum of bytes 2..8 mod 256>.
NoseCommand NoseFrame(uint8_t command, uint8_t argument);
// Move to position 1..9.
inline NoseCommand NoseMoveCommand(int position) { return NoseFrame(kNoseMove, uint8_t(position)); }
inline NoseCommand NoseReportCommand() { return NoseFrame(kNoseReport, 0); }

// Takes every complete reply off the front of `buffer`, in order, with whatever
// came before it; answers the positions among them that name one of `objectives`
// (1..objectives). Replies with other positions are consumed without effect. What is
// left is kept for the next read; when it holds no header start it is cut to its
// last kNoseKeptTail bytes, so a port that never sends a reply cannot grow it.
std::vector<int> TakeNoseReplies(std::string& buffer, int objectives);

}  // namespace kestrix::camera
