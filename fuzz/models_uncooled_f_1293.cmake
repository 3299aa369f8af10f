# Cameras 1293 and 154C: open, start and frame reads against simulated cameras whose
# identity, capability byte, register answers and trailers come from the input, then
# depth, bandwidth, frame rate, strobe, exposure, gain, conversion gain, low noise, region,
# the still switch, the sequencer, reload and trigger counts (the cancel and the continuous
# count among them) in each trigger mode from the input.
ostrel_add_fuzz(uncooled_f_1293_open_fuzz SOURCES uncooled_f_1293_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1293_open_fuzz)
