# The pseudo-colour maps and ramps, on their own without dependencies: libostrel and
# the viewer's colour strip link the same tables, so no second copy of the maps exists.
add_library(ostrel_colour_tables STATIC
  pseudo_colour_maps.cpp
  pseudo_colour.cpp
)
target_include_directories(ostrel_colour_tables PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
ostrel_project_warnings(ostrel_colour_tables)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_colour_tables)

# Frame kernels: software binning, 12-bit unpacking, and the output stage with its
# mirror and rotation kernels.
add_library(ostrel_frame_kernels STATIC
  binning.cpp
  binning_256.cpp
  binning_256_16.cpp
  unpack_raw12.cpp
  mirror_rotation.cpp
  output_stage.cpp
)
target_link_libraries(ostrel_frame_kernels PUBLIC ostrel_base ostrel_pixel_routines ostrel_colour_tables)
ostrel_project_warnings(ostrel_frame_kernels)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_frame_kernels)

if(BUILD_TESTING)
  # Out-of-place models the tests and fuzz targets compare the kernels against; never
  # part of the library.
  add_library(ostrel_frame_kernels_reference STATIC
    binning_reference.cpp
    unpack_raw12_reference.cpp
  )
  target_link_libraries(ostrel_frame_kernels_reference PUBLIC ostrel_headers)
  ostrel_project_warnings(ostrel_frame_kernels_reference)
endif()

ostrel_add_test(binning_test LABELS ostrel-kernels
  SOURCES binning_test.cpp LIBS ostrel_frame_kernels ostrel_frame_kernels_reference)
ostrel_add_test(unpack_raw12_test LABELS ostrel-kernels
  SOURCES unpack_raw12_test.cpp LIBS ostrel_frame_kernels ostrel_frame_kernels_reference)
ostrel_add_test(pseudo_colour_test LABELS ostrel-kernels
  SOURCES pseudo_colour_test.cpp LIBS ostrel_colour_tables)
ostrel_add_test(mirror_rotation_test LABELS ostrel-kernels
  SOURCES mirror_rotation_test.cpp LIBS ostrel_frame_kernels)
ostrel_add_test(output_stage_test LABELS ostrel-kernels
  SOURCES output_stage_test.cpp LIBS ostrel_frame_kernels)

# Binning sums its rows as plain loops over contiguous samples; GCC's default -O2
# cost model leaves them scalar, its dynamic one turns them into SSE2 code (the
# x86-64 baseline, so no run-time choice is needed) with identical results.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(binning.cpp PROPERTIES COMPILE_OPTIONS "-fvect-cost-model=dynamic")
endif()

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(binning_256.cpp binning_256_16.cpp output_stage.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
