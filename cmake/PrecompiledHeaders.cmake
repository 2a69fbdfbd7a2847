# Precompiled headers: the headers that many sources include, compiled once and reused by
# the sources of many targets. GCC takes a precompiled header only where it was made with
# the same -fPIC or -fPIE and where every macro defined both then and now has the same
# value: the headers' makers define none of the macros that their users define otherwise.

# The standard library's headers that most sources include, for the libraries and programs
# outside tests/ (which has sets of its own, with GoogleTest's and Qt's headers). No Qt
# header: its keyword macros (signals, slots, emit) must not reach a source that does not
# include it.
set(TOLVANE_STD_PCH <algorithm> <array> <cstdint> <cstring> <deque> <filesystem> <functional>
  <iostream> <map> <memory> <optional> <string> <string_view> <vector>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/StdPch.cpp
  CONTENT "// The owner of the standard library's precompiled headers (cmake/PrecompiledHeaders.cmake).\n")
add_library(tolvane_std_pch OBJECT ${PROJECT_BINARY_DIR}/generated/StdPch.cpp)
target_precompile_headers(tolvane_std_pch PRIVATE ${TOLVANE_STD_PCH})

# The same with the Qt headers that the widgets' own headers include, for the libraries and
# programs that compile with Qt's widgets (the widgets and the dialogs and commands above
# them), whose sources nearly all include them: they cost such a source more than its own
# code (0.8 of 1.4 s in the sanitizer build).
set(TOLVANE_WIDGETS_PCH ${TOLVANE_STD_PCH} <QAbstractItemView> <QApplication> <QEvent> <QKeyEvent>
  <QPointer> <QString> <QTimer> <QWidget>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/WidgetsPch.cpp
  CONTENT "// The owner of the widgets' precompiled headers (cmake/PrecompiledHeaders.cmake).\n")
add_library(tolvane_widgets_pch OBJECT ${PROJECT_BINARY_DIR}/generated/WidgetsPch.cpp)
target_link_libraries(tolvane_widgets_pch PRIVATE Qt6::Widgets)
target_precompile_headers(tolvane_widgets_pch PRIVATE ${TOLVANE_WIDGETS_PCH})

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
  tolvane_compiles_with(${target} "^Qt6::" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether what target compiles with comes in part from a library whose name matches pattern.
function(tolvane_compiles_with target pattern out)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current MATCHES "${pattern}")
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

# Every library and program defined below each of dirs takes the standard library's
# precompiled headers, with the widgets' where it compiles with Qt's widgets; a program is
# -fPIE, unless it links Qt, whose targets make it -fPIC as the libraries are, so a program
# without Qt is left out.
function(tolvane_reuse_pch)
  foreach(dir IN LISTS ARGN)
    tolvane_targets_below(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        tolvane_compiles_with_qt(${target} qt)
        if(NOT qt)
          continue()
        endif()
      elseif(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
        continue()
      endif()
      tolvane_compiles_with(${target} "^Qt6::Widgets$" widgets)
      if(widgets)
        target_precompile_headers(${target} REUSE_FROM tolvane_widgets_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM tolvane_std_pch)
      endif()
    endforeach()
  endforeach()
endfunction()
