# Cameras 1223 and 1221: open, start and frame reads against simulated cameras whose
# identity, register answers, version word and trailers come from the input, then readout,
# depth, bandwidth, frame rate, strobe, exposure, gain, region, black level, realtime,
# burst and trigger counts in every mode (an unknown one too), the mixed trigger and the
# sequencer from the input.
ostrel_add_fuzz(uncooled_f_1223_open_fuzz SOURCES uncooled_f_1223_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1223_open_fuzz)
