parcel_benchmark(wininet_requests SOURCES ${CMAKE_CURRENT_LIST_DIR}/wininet_requests.cpp LIBS parcel_runtime CURL::libcurl)
