# Cameras 1227 and 1225: open, start and frame reads against simulated cameras whose
# identity, version, register answers and trailers come from the input, then readout mode,
# depth, bandwidth, frame rate (0 included), strobe around exposures, gain, region, realtime,
# sharpen, denoise, sequencer, the still switch and trigger counts from the input.
ostrel_add_fuzz(uncooled_f_1227_open_fuzz SOURCES uncooled_f_1227_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1227_open_fuzz)
