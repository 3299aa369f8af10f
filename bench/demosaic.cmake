# Demosaic methods next to OpenCV's Bayer conversions, LibRaw's AHD and memcpy of the
# same bytes. LibRaw (libraw-dev) ships a pkg-config file only; its thread-safe
# library runs AHD with OpenMP, which the benchmark limits to one thread.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(OSTREL_LIBRAW IMPORTED_TARGET libraw_r)
endif()
find_package(OpenMP QUIET COMPONENTS CXX)
if(TARGET bench_opencv AND TARGET PkgConfig::OSTREL_LIBRAW AND TARGET OpenMP::OpenMP_CXX)
  ostrel_add_bench(demosaic_bench SOURCES demosaic_bench.cpp
    LIBS ostrel_demosaic bench_opencv PkgConfig::OSTREL_LIBRAW OpenMP::OpenMP_CXX)
else()
  message(STATUS "OpenCV, LibRaw or OpenMP not found: demosaic_bench is skipped")
endif()
