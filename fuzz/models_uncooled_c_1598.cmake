# Cameras 1598, 1371 and 14D7: open, start, frame reads, pixel format and depth, region,
# bandwidth, exposure, sharpening, denoise, trigger counts and the version word against
# simulated cameras whose identity, register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_c_1598_open_fuzz SOURCES uncooled_c_1598_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1598_open_fuzz)
