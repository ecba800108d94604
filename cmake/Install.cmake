# A program finds its screens and tones in ../share/ilumerio. The build folder is laid out the same way.

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share/ilumerio)
foreach(folder UI Tones)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_BINARY_DIR}/share/ilumerio/${folder} SYMBOLIC)
    install(DIRECTORY ${folder} DESTINATION share/ilumerio OPTIONAL)
endforeach()
