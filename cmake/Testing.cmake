# How a folder of tests/ joins CTest.

find_package(GTest REQUIRED)
include(GoogleTest)

set(ILUMERIO_ISOLATE ${PROJECT_SOURCE_DIR}/tests/rig/isolate)

# Registers the tests under the current folder, with the folder's name as their label:
#  - every *Test.cpp goes into one program, <label>-tests, with the extra SOURCES;
#  - every test_*.py is one test, run by pytest with the rig;
#  - a test_*.py named in EACH_TEST is one test for each of its test functions, "<label>/<script>::<function>", so
#    that tests which wait out a protocol's timers run side by side, each with a rig of its own.
# With NETWORK each C++ test runs in a network namespace of its own, as the Python ones always do.
#   ilumerio_tests([NETWORK] [SOURCES file...] [USES library...] [PACKAGES package...] [EACH_TEST script...])
function(ilumerio_tests)
    cmake_parse_arguments(ARG "NETWORK" "" "SOURCES;USES;PACKAGES;EACH_TEST" ${ARGN})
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
    foreach(each IN LISTS ARG_EACH_TEST)
        if(NOT ${CMAKE_CURRENT_SOURCE_DIR}/${each} IN_LIST scripts)
            message(FATAL_ERROR "EACH_TEST names ${each}, which is not a test script of ${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
    endforeach()
    foreach(script IN LISTS scripts)
        cmake_path(GET script STEM name)
        cmake_path(RELATIVE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        if(NOT relative IN_LIST ARG_EACH_TEST)
            _ilumerio_pytest(${label}/${name} ${script} ${label})
            continue()
        endif()
        # A function added to the script registers itself at the next build.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
        # pytest also gathers the methods of a class named Test...: such a class is one test, its methods sharing it.
        file(STRINGS ${script} definitions REGEX "^(def test_[A-Za-z0-9_]+\\(|class Test[A-Za-z0-9_]*[(:])")
        if(NOT definitions)
            message(FATAL_ERROR "${script} defines no test function")
        endif()
        foreach(definition IN LISTS definitions)
            string(REGEX MATCH "(test_|Test)[A-Za-z0-9_]*" function "${definition}")
            _ilumerio_pytest(${label}/${name}::${function} ${script}::${function} ${label})
        endforeach()
    endforeach()
endfunction()

function(_ilumerio_pytest test what label)
    add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/tests/pytest ${what})
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT 900 PROCESSORS 2
                                            ENVIRONMENT ILUMERIO_BUILD=${PROJECT_BINARY_DIR})
endfunction()
