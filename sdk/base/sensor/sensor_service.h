// Small register routines that the USB base and many drivers share: the camera
// frame-memory flush, real-time mode, the sensor I2C bulk table, the start-up
// command, the FPGA version register and the conversion-gain HDR test.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

struct ModelRecord;

// CUsb slot 49: 0xB200 = 1, 1 ms, stream reset, 30 ms, 0xB200 = 0, 1 ms; the first failure.
HRESULT DdrFlush(RegisterPort& port);
// The same flush without DdrFlush's trace line, for the drivers that flush inside a
// sequence of their own.
HRESULT DdrFlushQuiet(RegisterPort& port);
// CUsb slot 50: register 0xB000 = mode.
HRESULT UsbSetRealtime(RegisterPort& port, uint8_t mode);
// The drivers' slot 50 on register 0xB600: 0 when the mode's low byte is set, else
// the value the driver keeps from its frame geometry.
HRESULT SetRealtimeFrameSize(RegisterPort& port, uint8_t mode, uint16_t frame_value);
// Request 0xDB with (address, value) pairs in pieces of 4096 bytes.
HRESULT bWriteSonyI2CBulk(RegisterPort& port, uint32_t bytes, const uint16_t* table);
// Request 0x91 with address 0x0101 and value 0x0683 (register framing).
HRESULT bSendInitCmd(RegisterPort& port, uint8_t* legacy_reply);
// Register 0xFEFF.
HRESULT ReadFpgaVersion(RegisterPort& port, uint16_t* version);

// Conversion gain as the pipeline base reports it: without a pipeline the model's
// default, with one 0 unless the model has flag bit 26, else pipeline flag bit 6 as
// 1 plus bit 9 as 2.
uint32_t ConversionGainOf(const ModelRecord& model, const uint32_t* pipeline_flags);
// True when that conversion gain is 2 (HDR).
bool PlbIsCgHdr(const ModelRecord& model, const uint32_t* pipeline_flags);

}  // namespace ostrel
