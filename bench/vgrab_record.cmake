# The engine's recording writers next to the ffmpeg program and dd (see the file's head).
if(TARGET vgrab)
  ostrel_add_bench(vgrab_record_bench SOURCES vgrab_record_bench.cpp LIBS vgrab)
endif()
