# How a folder becomes a target.

# Adds every folder that matches one of the patterns and has a CMakeLists.txt.
function(ilumerio_add_folders)
    list(TRANSFORM ARGN APPEND /CMakeLists.txt OUTPUT_VARIABLE patterns)
    file(GLOB lists CONFIGURE_DEPENDS ${patterns})
    list(FILTER lists EXCLUDE REGEX "/tests/fuzz/")
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Links a target to our own libraries (USES) and to the system's, by their pkg-config names (PACKAGES).
function(ilumerio_link target)
    cmake_parse_arguments(ARG "" "" "USES;PACKAGES" ${ARGN})
    target_link_libraries(${target} PUBLIC ${ARG_USES})
    foreach(package IN LISTS ARG_PACKAGES)
        if(NOT TARGET PkgConfig::${package})
            pkg_check_modules(${package} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
        endif()
        target_link_libraries(${target} PUBLIC PkgConfig::${package})
    endforeach()
endfunction()

# A library of all the sources under the current folder, except the programs' entry points (*Main.cpp).
#   ilumerio_library(name [USES library...] [PACKAGES package...])
function(ilumerio_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    list(FILTER sources EXCLUDE REGEX "Main\\.cpp$")
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    ilumerio_link(${name} ${ARGN})
endfunction()

#   ilumerio_program(name SOURCES file... [USES library...] [PACKAGES package...])
function(ilumerio_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;USES;PACKAGES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    ilumerio_link(${name} USES ${ARG_USES} PACKAGES ${ARG_PACKAGES})
endfunction()
