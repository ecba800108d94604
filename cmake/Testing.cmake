# How a folder of tests/ joins CTest.

find_package(GTest REQUIRED)
include(GoogleTest)

set(ILUMERIO_ISOLATE ${PROJECT_SOURCE_DIR}/tests/rig/isolate)

# Registers the tests under the current folder, with the folder's name as their label:
#  - every *Test.cpp goes into one program, <label>-tests, with the extra SOURCES;
#  - every test_*.py is one test, run by pytest with the rig.
# With NETWORK each C++ test runs in a network namespace of its own, as the Python ones always do.
#   ilumerio_tests([NETWORK] [SOURCES file...] [USES library...] [PACKAGES package...])
function(ilumerio_tests)
    cmake_parse_arguments(ARG "NETWORK" "" "SOURCES;USES;PACKAGES" ${ARGN})
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME label)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *Test.cpp)
    if(sources)
        ilumerio_program(${label}-tests SOURCES ${sources} ${ARG_SOURCES}
                         USES ${ARG_USES} xUtil GTest::gmock_main PACKAGES ${ARG_PACKAGES})
        # Optimising test bodies takes far longer than running them.
        target_compile_options(${label}-tests PRIVATE -O0 -U_FORTIFY_SOURCE)
        if(ARG_NETWORK)
            set_target_properties(${label}-tests PROPERTIES CROSSCOMPILING_EMULATOR ${ILUMERIO_ISOLATE})
        endif()
        gtest_discover_tests(${label}-tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                             PROPERTIES LABELS ${label} TIMEOUT 180)
    endif()

    file(GLOB_RECURSE scripts CONFIGURE_DEPENDS test_*.py)
    foreach(script IN LISTS scripts)
        cmake_path(GET script STEM name)
        add_test(NAME ${label}/${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/pytest ${script})
        set_tests_properties(${label}/${name} PROPERTIES LABELS ${label} TIMEOUT 900 PROCESSORS 2
                                                         ENVIRONMENT ILUMERIO_BUILD=${PROJECT_BINARY_DIR})
    endforeach()
endfunction()
