# The focus-stacking engine and pixwork's live one next to enfuse and align_image_stack
# (processes), on the same synthetic 2048 x 1536 focus series and alignment frames.
if(TARGET kx_edf AND TARGET bench_opencv)
  ostrel_add_bench(edf_bench SOURCES edf_bench.cpp LIBS kx_edf rastio pixwork opencv::imgproc)
endif()
