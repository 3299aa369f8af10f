# Camera 1189: open with hostile FPGA identities and status bytes, start, frame reads and
# settings against a simulated camera whose answers and frames come from the input.
ostrel_add_fuzz(cmos_b_1189_open_fuzz SOURCES cmos_b_1189_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_1189_open_fuzz)
