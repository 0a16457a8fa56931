# Installs the build tree BUILD_DIR into PREFIX as `cmake --install` does (the
# component COMPONENT alone when it is given), but writes the list of the
# files installed into MANIFEST_DIR: the build tree's install_manifest.txt
# lists what the user installed, and the README's uninstall removes those.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DMANIFEST_DIR=... [-DCOMPONENT=...] -P install_apart.cmake
foreach(required BUILD_DIR PREFIX MANIFEST_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "install_apart.cmake needs -D${required}=...")
  endif()
endforeach()
get_filename_component(BUILD_DIR ${BUILD_DIR} ABSOLUTE)

# The build tree's install script, with its manifest written elsewhere.
file(READ ${BUILD_DIR}/cmake_install.cmake script)
set(manifest_in_build "file(WRITE \"${BUILD_DIR}/\${CMAKE_INSTALL_MANIFEST}\"")
string(FIND "${script}" "${manifest_in_build}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "cannot find where ${BUILD_DIR}/cmake_install.cmake writes its manifest")
endif()
string(REPLACE "${manifest_in_build}" "file(WRITE \"${MANIFEST_DIR}/\${CMAKE_INSTALL_MANIFEST}\""
               script "${script}")
file(MAKE_DIRECTORY ${MANIFEST_DIR})
file(WRITE ${MANIFEST_DIR}/cmake_install.cmake "${script}")

set(component)
if(COMPONENT)
  set(component -DCOMPONENT=${COMPONENT})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DCMAKE_INSTALL_PREFIX=${PREFIX} ${component}
                        -P ${MANIFEST_DIR}/cmake_install.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "installing ${BUILD_DIR} into ${PREFIX} failed with ${status}")
endif()
