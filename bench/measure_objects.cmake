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

# A column script over many polygons, one fresh sandboxed state each, next to the
# bare cost of a fresh Lua state.
if(TARGET kx_measure)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
  ostrel_add_bench(measure_lua_bench SOURCES measure_lua_bench.cpp LIBS kx_measure kx_profile_qsettings xlate PkgConfig::LUAJIT)
  target_compile_definitions(measure_lua_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()

# The measurement image of a container written and read, next to memcpy plus MD5.
if(TARGET kx_measure_layers)
  ostrel_add_bench(measurement_image_bench SOURCES measurement_image_bench.cpp LIBS kx_measure_layers kx_profile_qsettings xlate)
  target_compile_definitions(measurement_image_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()

# The measurement sheet of a container next to std::to_chars into the same cells, and
# its CSV form next to fwrite of the same bytes.
if(TARGET kx_measure_sheet)
  ostrel_add_bench(measurement_sheet_bench SOURCES measurement_sheet_bench.cpp LIBS kx_measure_sheet kx_profile_qsettings xlate)
  target_compile_definitions(measurement_sheet_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
