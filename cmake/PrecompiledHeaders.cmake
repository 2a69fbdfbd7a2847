# Precompiled headers: the headers that many sources include, compiled once and reused by
# the sources of many targets. GCC takes a precompiled header only where it was made with
# the same -fPIC or -fPIE and where every macro defined both then and now has the same
# value: the headers' makers define none of the macros that their users define otherwise.

# The targets defined in dir and the folders below it.
function(tolvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tolvane_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether what target compiles with comes in part from Qt (through the libraries it links
# and those they pass on; a library linked only privately passes on nothing).
function(tolvane_compiles_with_qt target out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(FILTER links EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(APPEND pending ${links})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

