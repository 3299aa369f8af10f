# Cameras 129E and 1005: open on an FPGA identity (1005: its sensor identity at start) answer from the input (flipped bits, bad status
# bytes) on either FPGA generation, start and frame reads with blocks short, long, silent or
# stalled, then exposure, gain, speed, bin/skip, black level, region, trigger count, guide
# pulse and stop from the input.
ostrel_add_fuzz(cmos_a_129e_open_fuzz SOURCES cmos_a_129e_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_129e_open_fuzz)
