# Camera 1501: open, start and frame reads against simulated cameras whose identity,
# revision, register answers and trailers come from the input, then exposure, gain, speed,
# black level, region, depth and the still switch from the input.
ostrel_add_fuzz(cmos_a_1501_open_fuzz SOURCES cmos_a_1501_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_a_1501_open_fuzz)
