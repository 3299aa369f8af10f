# Rastio's open and save next to OpenCV's imdecode/imencode, and pixwork's resize next
# to cv::resize, on the same 4096 x 3072 pictures.
if(TARGET bench_opencv AND TARGET rastio AND TARGET pixwork)
  ostrel_add_bench(rastio_bench SOURCES rastio_bench.cpp LIBS rastio pixwork bench_opencv opencv::imgcodecs)
endif()
