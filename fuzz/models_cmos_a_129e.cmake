# Camera 129E: open on an FPGA identity answer from the input (flipped bits, bad status
# bytes) on either FPGA generation, start and frame reads with blocks short, long, silent or
# stalled, then exposure, gain, speed, bin/skip, black level, region, trigger count, guide
# pulse and stop from the input.
ostrel_add_fuzz(cmos_a_129e_open_fuzz SOURCES cmos_a_129e_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_129e_open_fuzz)
