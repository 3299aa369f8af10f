# Cameras 122F, 1231, 12A5 and 1284: open, start and frame reads against simulated cameras whose
# identity, version, register answers and trailers come from the input, then bandwidth,
# frame rate, strobe, exposure, gain, region, thermometer, realtime, depth, sequencer and
# trigger counts from the input.
ostrel_add_fuzz(uncooled_f_122f_open_fuzz SOURCES uncooled_f_122f_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_122f_open_fuzz)
