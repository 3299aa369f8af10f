# Measurement objects: the object record reader.
if(TARGET kx_measure)
  ostrel_add_fuzz(measure_object_record_fuzz SOURCES measure_object_record_fuzz.cpp LIBS kx_measure
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measure_object_record_fuzz)
endif()
# The script sandbox: arbitrary chunk text under small budgets.
if(TARGET kx_measure)
  ostrel_add_fuzz(lua_sandbox_fuzz SOURCES lua_sandbox_fuzz.cpp LIBS kx_measure
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lua_sandbox_fuzz)
  # Its pattern functions against the stock string library.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
  ostrel_add_fuzz(lua_pattern_fuzz SOURCES lua_pattern_fuzz.cpp LIBS kx_measure PkgConfig::LUAJIT
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lua_pattern_fuzz)
endif()
# Column scripts: arbitrary chunk text evaluated over a point and a circle.
if(TARGET kx_measure)
  ostrel_add_fuzz(lua_column_fuzz SOURCES lua_column_fuzz.cpp LIBS kx_measure
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lua_column_fuzz)
endif()
# The measurement image and the clipboard image of the layers.
if(TARGET kx_measure_layers)
  ostrel_add_fuzz(measurement_image_fuzz SOURCES measurement_image_fuzz.cpp LIBS kx_measure_layers
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measurement_image_fuzz)
  ostrel_add_fuzz(measurement_clipboard_fuzz SOURCES measurement_clipboard_fuzz.cpp LIBS kx_measure_layers
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measurement_clipboard_fuzz)
endif()
# CSV fields: arbitrary texts written and read back by an RFC 4180 reader.
if(TARGET kx_measure_sheet)
  ostrel_add_fuzz(csv_field_fuzz SOURCES csv_field_fuzz.cpp LIBS kx_measure_sheet
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/csv_field_fuzz)
endif()
