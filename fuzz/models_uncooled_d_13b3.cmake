# The 1440 x 1080 family 13B3, 14C0, 13B1 and 14BE: open, start and frame reads against
# simulated cameras whose identity, register answers and trailers come from the input, then
# a version word and thermometer answers from the input with a start, bandwidth, exposure,
# region, trigger count and sequencer step.
ostrel_add_fuzz(uncooled_d_13b3_open_fuzz SOURCES uncooled_d_13b3_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_13b3_open_fuzz)
