# The pipeline base's readers of stored data (preset blobs, defect tables), each next
# to a memcpy of the same bytes.
ostrel_add_bench(plbase_bench SOURCES plbase_bench.cpp LIBS ostrel_plbase)
