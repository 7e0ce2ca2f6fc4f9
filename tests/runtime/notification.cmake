# The desktop notification tests talk to a private session bus, so they run under
# dbus-run-session; once more with a bus address that leads nowhere.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/notification ${CMAKE_CURRENT_BINARY_DIR}/notification)
