parcel_benchmark(wininet_body SOURCES ${CMAKE_CURRENT_LIST_DIR}/wininet_body.cpp
    LIBS parcel_runtime CURL::libcurl PkgConfig::CPP_HTTPLIB Threads::Threads)
# It loads the module from the program directory.
add_dependencies(wininet_body wininet)
