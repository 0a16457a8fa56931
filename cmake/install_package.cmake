# The platform as a CMake package, so that another block can build against
# an installed tree with find_package(plenvask); and the documents.
include(CMakePackageConfigHelpers)
set(PLENVASK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/plenvask)

install(EXPORT plenvaskTargets NAMESPACE plenvask:: DESTINATION ${PLENVASK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/plenvaskConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/plenvaskConfig.cmake
                              INSTALL_DESTINATION ${PLENVASK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/plenvaskConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/plenvaskConfig.cmake
              ${PROJECT_BINARY_DIR}/plenvaskConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/plenvaskBlock.cmake
              ${PROJECT_SOURCE_DIR}/cmake/plenvask-block-exports.map
        DESTINATION ${PLENVASK_INSTALL_CMAKEDIR})

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The reference the README links to, beside it as in the source tree.
file(GLOB PLENVASK_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PLENVASK_DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/docs/images/example-run.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)
# The signal files the README's examples read, and the example block's
# sources, where a package keeps its examples.
install(FILES ${PROJECT_SOURCE_DIR}/examples/noisy-sine.txt
              ${PROJECT_SOURCE_DIR}/examples/noisy-sine-reset.txt
              ${PROJECT_SOURCE_DIR}/examples/noisy-sine-running-std.expected
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/running-mean/CMakeLists.txt
              ${PROJECT_SOURCE_DIR}/examples/running-mean/running_mean.c
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/running-mean)
