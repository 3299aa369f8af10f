# Demosaic: border fill, the four methods, the dispatch of a colour frame and the raw
# conversion of the stand-alone demosaic export.
add_library(ostrel_demosaic STATIC
  bayer_border.cpp
  demosaic_bilinear.cpp
  demosaic_bilinear_vector.cpp
  demosaic_vng.cpp
  demosaic_vng_128.cpp
  demosaic_vng_256.cpp
  demosaic_edge.cpp
  demosaic_edge_128.cpp
  demosaic_edge_256.cpp
  demosaic_column_store_128.cpp
  demosaic_column_store_256.cpp
  demosaic_ahd.cpp
  demosaic_ahd_128.cpp
  demosaic_ahd_256.cpp
  demosaic_frame.cpp
  debayer_raw.cpp
  colour_matrix_rows.cpp
  colour_matrix_rows_vector.cpp
)
# ostrel_pixel_routines: the narrowing of 16-bit images to 8 bits.
target_link_libraries(ostrel_demosaic PUBLIC ostrel_headers ostrel_base ostrel_pixel_routines)
# The raw export converts YUV 4:2:2 frames with the frame helpers.
target_link_libraries(ostrel_demosaic PUBLIC ostrel_frame_helpers)
ostrel_project_warnings(ostrel_demosaic)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_demosaic)

if(BUILD_TESTING)
  # Plain reference methods that the kernel tests and the fuzz target compare against.
  add_library(ostrel_demosaic_reference STATIC demosaic_reference.cpp)
  ostrel_project_warnings(ostrel_demosaic_reference)

  # Every method against the reference, one program per method and form (plain, 128-bit,
  # 256-bit).
  set(_demosaic_methods bilinear vng edge ahd)
  set(_demosaic_levels plain v128 v256)
  foreach(method IN LISTS _demosaic_methods)
    list(FIND _demosaic_methods ${method} method_index)
    foreach(level IN LISTS _demosaic_levels)
      list(FIND _demosaic_levels ${level} level_index)
      set(_name demosaic_${method}_matrix_test)
      if(NOT level STREQUAL "plain")
        set(_name demosaic_${method}_${level}_matrix_test)
      endif()
      # The same file with other definitions: a program of its own.
      ostrel_add_test(${_name} LABELS ostrel-kernels PROGRAM ${method}_${level}
        SOURCES demosaic_kernels_test.cpp
        LIBS ostrel_demosaic ostrel_demosaic_reference)
      target_compile_definitions(${_name} PRIVATE
        DEMOSAIC_TEST_METHOD=${method_index} DEMOSAIC_TEST_LEVEL=${level_index})
    endforeach()
  endforeach()
endif()

# Every form of the colour matrix run against a plain reference.
ostrel_add_test(colour_matrix_rows_test LABELS ostrel-kernels
  SOURCES colour_matrix_rows_test.cpp
  LIBS ostrel_demosaic)

ostrel_add_test(demosaic_test LABELS ostrel-kernels
  SOURCES bayer_border_test.cpp demosaic_bilinear_test.cpp demosaic_vng_test.cpp
          demosaic_edge_test.cpp demosaic_ahd_test.cpp demosaic_frame_test.cpp
          debayer_raw_test.cpp
  LIBS ostrel_demosaic ostrel_demosaic_reference)

# The gradient and edge-directed demosaics split raw rows into column planes and
# interleave their results back into pixels with plain loops; GCC's dynamic cost
# model turns them into SSE2 code (the x86-64 baseline) with identical results.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(demosaic_vng.cpp demosaic_edge.cpp
    PROPERTIES COMPILE_OPTIONS "-fvect-cost-model=dynamic")
endif()

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(demosaic_bilinear_vector.cpp colour_matrix_rows_vector.cpp demosaic_column_store_128.cpp demosaic_column_store_256.cpp demosaic_edge.cpp demosaic_edge_128.cpp demosaic_edge_256.cpp demosaic_vng.cpp demosaic_vng_128.cpp demosaic_vng_256.cpp demosaic_ahd.cpp demosaic_ahd_128.cpp demosaic_ahd_256.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
