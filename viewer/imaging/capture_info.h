#pragma once
// The viewer's record of one capture: the camera values and the metadata texts that a
// save moves into an ImageInfo and an open moves back. The owner zeroes it before
// filling it; texts are zero-terminated (UTF-8 for the metadata items).

#include <cstdint>

namespace kestrix {

struct CaptureInfo {
  int32_t exposureNumerator = 0;    // in the denominator's units
  int32_t exposureDenominator = 0;  // 1000000, 1000 or 1
  uint32_t gain = 0;
  int32_t binning = 0;
  float pixelWidth = 0;   // micrometres
  float pixelHeight = 0;
  int32_t latitude = 0;   // degrees x 1,000,000
  int32_t longitude = 0;
  uint64_t timeStamp = 0;
  uint32_t frameNumber = 0;
  uint8_t imageIdFlag = 0;
  char dateTaken[24] = {};      // local time, "%Y-%m-%dT%H:%M:%S"
  char dateDigitized[24] = {};
  char cameraModel[32] = {};
  char serialNumber[32] = {};
  char copyright[256] = {};
  char observer[256] = {};
  char comment[256] = {};
  char description[256] = {};
  char sensorTemperature[32] = {};  // "%.1f" degrees
  char targetTemperature[32] = {};  // has no place in ImageInfo
  char object[256] = {};
  char imageType[128] = {};
  uint8_t monoFlag = 0;
};

}  // namespace kestrix
