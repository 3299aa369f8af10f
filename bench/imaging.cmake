# The Dib toolkit's pixel kernels next to OpenCV on the same pictures.
if(TARGET bench_opencv AND TARGET kx_imaging)
  ostrel_add_bench(dib_kernels_bench SOURCES dib_kernels_bench.cpp
    LIBS kx_imaging kx_imaging_fixtures bench_opencv)
endif()

# The file readers and writers next to cfitsio, pread + demosaic and BZ2_bzRead.
if(TARGET kx_imaging)
  ostrel_add_bench(image_files_bench SOURCES image_files_bench.cpp
    LIBS kx_imaging kx_imaging_fixtures ostrel rastio)
endif()
