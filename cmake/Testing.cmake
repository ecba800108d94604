# How a folder of tests/ joins CTest.

find_package(GTest REQUIRED)
include(GoogleTest)

set(ILUMERIO_ISOLATE ${PROJECT_SOURCE_DIR}/tests/rig/isolate)

# Registers the tests under the current folder, with the folder's name as their label:
#  - every *Test.cpp goes into one program, <label>-tests, with the extra SOURCES;
#  - every test_*.py is one test, run by pytest with the rig;
#  - a test_*.py named in EACH_TEST is one test for each of its test functions and methods, as pytest gathers them,
#    "<label>/<script>::<function>" and "<label>/<script>::<Class>::<method>", so that tests which wait out a
#    protocol's timers run side by side, each with a rig of its own.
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
        _ilumerio_collect(${script} functions)
        foreach(function IN LISTS functions)
            _ilumerio_pytest(${label}/${name}::${function} ${script}::${function} ${label})
        endforeach()
    endforeach()
endfunction()

# What pytest itself gathers from `script`, as it names them: "test_function", and "TestClass::test_method" for each
# method of a test class. Each set of parameters is one name, run whole. Read from the script, as it would be by hand,
# a test could be missed: a method, a function on several lines, one imported from another script.
function(_ilumerio_collect script out)
    cmake_path(GET script PARENT_PATH folder)
    execute_process(COMMAND /usr/bin/python3 -B -m pytest --collect-only -q -p no:cacheprovider
                            --rootdir ${PROJECT_SOURCE_DIR}/tests ${script}
                    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE problems)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pytest could not gather the tests of ${script}, which EACH_TEST names:\n${listed}${problems}")
    endif()
    string(REPLACE "\n" ";" lines "${listed}")
    set(functions "")
    foreach(line IN LISTS lines)
        # "folder/test_x.py::TestClass::test_method[parameters]"
        if(line MATCHES "^[^:]+::([^[]+)")
            list(APPEND functions ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES functions)
    set(${out} ${functions} PARENT_SCOPE)
endfunction()

function(_ilumerio_pytest test what label)
    add_test(NAME ${test} COMMAND ${PROJECT_SOURCE_DIR}/tests/pytest ${what})
    set_tests_properties(${test} PROPERTIES LABELS ${label} TIMEOUT 900 PROCESSORS 2
                                            ENVIRONMENT ILUMERIO_BUILD=${PROJECT_BINARY_DIR})
endfunction()
