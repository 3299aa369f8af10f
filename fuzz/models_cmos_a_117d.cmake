# Cameras 117D, 117C and 132A: open on an FPGA identity answer from the input (flipped bits,
# bad status bytes), start and frame reads with blocks short, long, silent or stalled, then
# exposure, gain, speed, region, still switch and stop from the input.
ostrel_add_fuzz(cmos_a_117d_open_fuzz SOURCES cmos_a_117d_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_117d_open_fuzz)
