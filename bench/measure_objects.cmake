# Measurement objects: object records next to memcpy, automatic names next to
# std::to_chars.
if(TARGET kx_measure)
  foreach(_bench measure_record_bench measure_names_bench)
    ostrel_add_bench(${_bench} SOURCES ${_bench}.cpp LIBS kx_measure kx_profile_qsettings xlate)
    target_compile_definitions(${_bench} PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
  endforeach()
endif()

# Region statistics of the shapes next to OpenCV's masked measures, and polygon area
# and perimeter next to cv::contourArea and cv::arcLength.
if(TARGET kx_measure AND TARGET bench_opencv)
  ostrel_add_bench(measure_region_bench SOURCES measure_region_bench.cpp LIBS kx_measure kx_imaging_fixtures bench_opencv)
endif()
