# plenvask_add_block(<name> <source>...)
#
# Builds the block <name> as the host loads it: a module <name>.so (no "lib"
# prefix: the host names a block after its file, and a block's
# initialisation call refuses a name it was not built for), compiled with
# PLENVASK_BLOCK_NAME defined to "<name>" for that check, linked against the
# platform's headers and libraries, and exporting kobFunction and nothing
# else, so that no symbol of one block clashes with another's.
function(plenvask_add_block name)
  if(NOT ARGN)
    message(FATAL_ERROR "plenvask_add_block(${name} ...): give the block's source files")
  endif()
  # The name becomes a file name and a C string: nothing that needs quoting.
  if(NOT name MATCHES "^[A-Za-z0-9_.+-]+$")
    message(FATAL_ERROR "plenvask_add_block(${name} ...): a block's name holds letters, "
                        "digits and _ . + - only")
  endif()
  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/plenvask-block-exports.map)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE plenvask::plenvask)
  target_compile_definitions(${name} PRIVATE "PLENVASK_BLOCK_NAME=\"${name}\"")
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
                                           C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  # Every symbol bound when the block is linked, not when a host loads it.
  target_link_options(${name} PRIVATE "LINKER:--version-script=${exports}" "LINKER:-z,defs")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
endfunction()
