parcel_benchmark(wininet_requests SOURCES ${CMAKE_CURRENT_LIST_DIR}/wininet_requests.cpp LIBS parcel_runtime CURL::libcurl)
# It loads the module and starts the service from the program directory.
add_dependencies(wininet_requests wininet tracking-sim)
