# Cameras 122B and 122D: open, link training, start and frame reads against simulated
# cameras whose identity, revision, register answers, link states and trailers come from
# the input, then speed, exposure, gain, strobe, region, global reset, conversion gain and
# trigger counts from the input.
ostrel_add_fuzz(uncooled_f_122b_122d_open_fuzz SOURCES uncooled_f_122b_122d_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_122b_122d_open_fuzz)
