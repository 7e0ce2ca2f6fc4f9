parcel_benchmark(dll_call SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dll_call.cpp LIBS parcel_runtime)
target_compile_definitions(dll_call PRIVATE PARCEL_PROGRAM_DIR="${PARCEL_PROGRAM_DIR}")
add_dependencies(dll_call kernel32)
