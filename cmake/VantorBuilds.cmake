# Every library of the add-in is compiled twice, once for each IDE it serves.
# The build constant selects the inline namespace (vantor::v90 or vantor::v60),
# so that one program can link both builds side by side.
set(VANTOR_BUILDS 90 60)
# The builds whose tests are built: under the sanitizers only the first, whose code the other
# shares but for its constants; the optimised build and the ThreadSanitizer build test both.
if(TOLVANE_SANITIZE)
  list(GET VANTOR_BUILDS 0 VANTOR_TEST_BUILDS)
else()
  set(VANTOR_TEST_BUILDS ${VANTOR_BUILDS})
endif()

# The same list for the code: VANTOR_FOR_EACH_BUILD(X) in a generated header.
set(VANTOR_BUILD_X_LIST "")
foreach(build IN LISTS VANTOR_BUILDS)
  string(APPEND VANTOR_BUILD_X_LIST "X(${build}) ")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/VantorBuildList.h.in ${PROJECT_BINARY_DIR}/generated/VantorBuildList.h @ONLY)
set(VANTOR_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)

# vantor_add_library(<name> SOURCES ... [DEPENDS <per-build libs>...] [LINK <other targets>...])
# creates <name>_v90 and <name>_v60.
function(vantor_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LINK" ${ARGN})
  foreach(build IN LISTS VANTOR_BUILDS)
    set(target ${name}_v${build})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_compile_definitions(${target} PUBLIC VANTOR_BUILD=${build})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${VANTOR_GENERATED_INCLUDE_DIR})
    # VantorBuild.h names the build's Pascal dialect.
    target_link_libraries(${target} PUBLIC tolvane_pascal)
    foreach(dep IN LISTS ARG_DEPENDS)
      target_link_libraries(${target} PUBLIC ${dep}_v${build})
    endforeach()
    if(ARG_LINK)
      target_link_libraries(${target} PUBLIC ${ARG_LINK})
    endif()
  endforeach()
endfunction()

# The tests of a GoogleTest program, their names prefixed, with the ctest labels given after
# the prefix.
function(tolvane_discover_tests target prefix)
  if(ARGN)
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARGN}")
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vantor_add_test(<name> SOURCES ... LINK <per-build libs>... [EXTRA <other targets>...]
#                 [LABELS <ctest labels>...])
# creates one test program per build of VANTOR_TEST_BUILDS; the tests of each are prefixed
# with the build.
function(vantor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;EXTRA;LABELS" ${ARGN})
  foreach(build IN LISTS VANTOR_TEST_BUILDS)
    set(target ${name}_v${build})
    add_executable(${target} ${ARG_SOURCES})
    foreach(dep IN LISTS ARG_LINK)
      target_link_libraries(${target} PRIVATE ${dep}_v${build})
    endforeach()
    target_link_libraries(${target} PRIVATE ${ARG_EXTRA} GTest::gtest GTest::gtest_main)
    tolvane_discover_tests(${target} "v${build}." ${ARG_LABELS})
  endforeach()
endfunction()

# tolvane_add_test(<name> SOURCES ... LINK <targets>... [EXTRA <other targets>...] [LABELS <ctest labels>...])
# creates one test program for code that is compiled once; its tests are prefixed with the
# name of their folder of tests (pascal.PasParser.X), as those of the platform are.
function(tolvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;EXTRA;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} ${ARG_EXTRA} GTest::gtest GTest::gtest_main)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  tolvane_discover_tests(${name} "${folder}." ${ARG_LABELS})
endfunction()
