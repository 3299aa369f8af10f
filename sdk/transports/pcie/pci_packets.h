// Packets of the register-file protocol, built by the host: read requests, write
// requests with their data, and stream commands; all numbers big-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

// The 16-bit ones-complement checksum running sum: words added with an end-around
// carry after each addition (the checksum is its complement).
uint16_t AddWords(uint16_t sum, std::span<const uint8_t> bytes);

std::vector<uint8_t> BuildReadRequest(uint16_t id, uint32_t address, uint16_t length);
std::vector<uint8_t> BuildWriteRequest(uint16_t id, uint32_t address, std::span<const uint8_t> data);
std::vector<uint8_t> BuildStreamCommand(uint8_t code);

// The device id in an interface path: the path with its fixed parts removed.
std::string IdFromPath(const std::string& path);

}  // namespace ostrel
