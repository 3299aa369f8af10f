# Binning and 12-bit unpacking against their out-of-place models.
ostrel_add_fuzz(frame_kernels_fuzz
  SOURCES frame_kernels_fuzz.cpp
  LIBS ostrel_frame_kernels ostrel_frame_kernels_reference
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_kernels_fuzz)
