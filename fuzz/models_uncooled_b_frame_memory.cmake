# The frame-memory cameras of the uncooled group B (14AE, 14BC, 1487, 14C8, 14C2, 14D0,
# 14AB): open, start and frame reads against simulated cameras whose identity, version
# byte, register answers and frame trailers come from the input.
ostrel_add_fuzz(uncooled_b_frame_memory_open_fuzz SOURCES uncooled_b_frame_memory_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_frame_memory_open_fuzz)
