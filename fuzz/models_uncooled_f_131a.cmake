# Camera 131A: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then readout, depth, bandwidth, frame
# rate, strobe kept across exposures, gain, region, thermometer, sharpening, denoise,
# sequencer steps and trigger counts from the input.
ostrel_add_fuzz(uncooled_f_131a_open_fuzz SOURCES uncooled_f_131a_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_131a_open_fuzz)
