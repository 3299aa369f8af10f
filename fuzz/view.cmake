# The image view's path handling.
if(TARGET kx_shell AND TARGET kx_view)
  ostrel_add_fuzz(open_path_fuzz SOURCES open_path_fuzz.cpp LIBS kx_view kx_shell
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/open_path_fuzz)
endif()
# The grid preset file.
if(TARGET kx_view_grid_files)
  ostrel_add_fuzz(grid_file_fuzz SOURCES grid_file_fuzz.cpp LIBS kx_view_grid_files
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/grid_file_fuzz)
endif()
