# Installs the build into a scratch prefix and checks that plenvask-validate
# and its manual page are there. Run with -DBUILD_DIR=... -DPREFIX=...
# -DINSTALL_APART=... (the install that leaves the build tree's manifest alone).
file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-manifest)
execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${BUILD_DIR} -DPREFIX=${PREFIX}
                        -DMANIFEST_DIR=${PREFIX}-manifest -P ${INSTALL_APART}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install failed with ${status}")
endif()
foreach(file bin/plenvask-validate share/man/man1/plenvask-validate.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "the install did not install ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-manifest)
