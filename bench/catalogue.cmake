# Model catalogue: the load-time registration pass against a memcpy of the table.
ostrel_add_bench(catalogue_bench SOURCES catalogue_bench.cpp LIBS ostrel_catalogue)
