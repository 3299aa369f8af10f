# Application shell: opening the branding file.
if(TARGET kx_branding_signer)
  ostrel_add_bench(branding_bench SOURCES branding_bench.cpp LIBS kx_branding_signer)
endif()
