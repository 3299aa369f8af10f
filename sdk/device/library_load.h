// What runs when the library is loaded into a process and unloaded from it.
#pragma once

#include <string>

namespace ostrel {

// The load step, in order: automatic log file, processor probe (sets the IPP and SIMD
// bits), system report, "simd:"/"ipp:" lines, options file beside the library,
// machine registry values (these override the file), options that act once both are
// read, "log:" line, processor policy. Never throws.
void InitDll(const std::string& library_path);

// The unload step: closes the cameras the program left open, releases the USB back
// end, and lets the processor policy go without blocking on its thread. Never throws.
void FiniDll();

// On Linux there is no system timer resolution to raise: traces the clock's actual
// resolution (100-ns units) and does nothing else.
void SetPreciseTimer();

// The library's options file: its path with the extension replaced by "ini"; empty
// when the file name has no extension.
std::string OptionsFilePath(const std::string& library_path);

}  // namespace ostrel
