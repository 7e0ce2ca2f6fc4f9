parcel_benchmark(load_xlsx SOURCES ${CMAKE_CURRENT_LIST_DIR}/load_xlsx.cpp LIBS parcel_app)
