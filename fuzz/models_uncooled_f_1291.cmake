# Cameras 1291 and 128F: open, start and frame reads against simulated cameras whose
# identity, capability byte, register answers and trailers come from the input, then depth,
# bandwidth, frame rate, strobe, exposure, gain, region, the still switch, reload and trigger
# counts (the cancel and the continuous count among them) in each trigger mode from the input.
ostrel_add_fuzz(uncooled_f_1291_open_fuzz SOURCES uncooled_f_1291_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1291_open_fuzz)
