# The window layer's tests: their own executable, offscreen.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/window ${CMAKE_CURRENT_BINARY_DIR}/window)
