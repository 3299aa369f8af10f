# pixwork's calls next to the OpenCV calls they stand on, on the same 4096 x 3072 input.
if(TARGET bench_opencv AND TARGET pixwork)
  ostrel_add_bench(pixwork_ops_bench SOURCES pixwork_ops_bench.cpp
    LIBS pixwork bench_opencv opencv::imgproc opencv::photo ostrel ostrel_headers)
  ostrel_add_bench(pixwork_core_bench SOURCES pixwork_core_bench.cpp
    LIBS pixwork bench_opencv opencv::imgproc opencv::imgcodecs opencv::photo opencv::stitching opencv::features2d
    opencv::video)
  # The segmentation, with scikit-image's figures beside it (Debian's interpreter).
  ostrel_add_bench(segm_bench SOURCES segm_bench.cpp LIBS pixwork opencv::imgproc opencv::imgcodecs)
  target_compile_definitions(segm_bench PRIVATE SEGM_PYTHON="/usr/bin/python3"
    SEGM_ORACLE="${PROJECT_SOURCE_DIR}/platform/pixwork/oracles/segm_oracle.py")
endif()
