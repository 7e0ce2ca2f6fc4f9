# Modules for the DLL-command binder tests, all built from one source into
# fixture directories:
#   program/  stands for the program directory: shadow.dll (id 1)
#   search/   on the test's run path, so the system loader's own search finds it:
#             shadow.dll (id 2), elsewhere.dll (id 3)
#   system/   a program directory holding stand-ins for two system libraries:
#             kernel32.dll (id 10), user32.dll (id 30)
set(DLL_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/dll-fixtures)

function(dll_fixture_module target directory file id)
    add_library(${target} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/modules/FixtureModule.c)
    target_compile_definitions(${target} PRIVATE FIXTURE_ID=${id} ${ARGN})
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${file}
        LIBRARY_OUTPUT_DIRECTORY ${DLL_FIXTURES}/${directory} C_VISIBILITY_PRESET hidden)
    add_dependencies(runtime_tests ${target})
endfunction()

dll_fixture_module(dll_fixture_program_shadow program shadow.dll 1)
dll_fixture_module(dll_fixture_search_shadow search shadow.dll 2)
dll_fixture_module(dll_fixture_search_elsewhere search elsewhere.dll 3)
dll_fixture_module(dll_fixture_system_kernel32 system kernel32.dll 10 FIXTURE_SYSTEM_LIBRARY=1)
dll_fixture_module(dll_fixture_system_user32 system user32.dll 30 FIXTURE_SYSTEM_LIBRARY=2)

# An old-style RPATH on the executable: the loader consults it for every dlopen,
# even when the sanitizer runtime makes the call on the program's behalf.
set_property(TARGET runtime_tests APPEND PROPERTY BUILD_RPATH ${DLL_FIXTURES}/search)
target_link_options(runtime_tests PRIVATE -Wl,--disable-new-dtags)
target_compile_definitions(runtime_tests PRIVATE DLL_FIXTURES="${DLL_FIXTURES}"
    PARCEL_PROGRAM_DIR="${PARCEL_PROGRAM_DIR}")
# The binder and thread-control tests also bind the real platform modules.
add_dependencies(runtime_tests kernel32 ole32)
