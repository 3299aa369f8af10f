# Vectorised pixel routines with their fixed tables, image statistics, focus measure,
# sharpening, hot-pixel removal and the white balance of a caller's image.
add_library(ostrel_pixel_routines STATIC
  cpu_dispatch.cpp
  vector_routines.cpp
  vector_routines_plain.cpp
  vector_routines_128.cpp
  vector_routines_256.cpp
  vector_routines_tables.cpp
  unsharp_mask.cpp
  unsharp_mask_blur_128.cpp
  unsharp_mask_blur_256.cpp
  hot_pixels.cpp
  intensity_statistics.cpp
  clarity_factor.cpp
  awb_once.cpp
)
target_link_libraries(ostrel_pixel_routines PUBLIC ostrel_base)
ostrel_project_warnings(ostrel_pixel_routines)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_pixel_routines)

ostrel_add_test(vector_routines_test LABELS ostrel-kernels
  SOURCES vector_routines_test.cpp vector_routines_tables_test.cpp LIBS ostrel_pixel_routines)
ostrel_add_test(unsharp_mask_test LABELS ostrel-kernels SOURCES unsharp_mask_test.cpp LIBS ostrel_pixel_routines)
ostrel_add_test(hot_pixels_test LABELS ostrel-kernels SOURCES hot_pixels_test.cpp LIBS ostrel_pixel_routines)
ostrel_add_test(intensity_statistics_test LABELS ostrel-kernels SOURCES intensity_statistics_test.cpp LIBS ostrel_pixel_routines)
ostrel_add_test(clarity_factor_test LABELS ostrel-kernels SOURCES clarity_factor_test.cpp LIBS ostrel_pixel_routines)
ostrel_add_test(awb_once_test LABELS ostrel-kernels SOURCES awb_once_test.cpp LIBS ostrel_pixel_routines)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(unsharp_mask_blur_128.cpp unsharp_mask_blur_256.cpp vector_routines_128.cpp vector_routines_256.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
