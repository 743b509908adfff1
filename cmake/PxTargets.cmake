# Helpers shared by every directory of the build.

# Adds a source directory when it exists, so a deliverable joins the build
# with one line here and its own CMakeLists.txt.
function(px_add_directory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# What scripts/run builds: the programs, the instrument plug-ins and the
# translation catalogues; the libraries they link come with them, the tests
# and benchmarks stay out. A program or plug-in joins with one
# px_run_target(<target>) beside its add_executable or add_library; the
# catalogues join through px_add_translations.
if(NOT TARGET px_run)
  add_custom_target(px_run)
endif()
function(px_run_target)
  add_dependencies(px_run ${ARGN})
endfunction()

# px_add_tests(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per library, registered with ctest. Tests run
# with their library directory as working directory; PX_TEST_DATA_DIR names
# the tests/data folder beside them. Every test executable gets the shared
# fixtures of testsupport/ (PxTestSupport).
function(px_add_tests name)
  if(NOT PX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Marks it as a test, so that its catalogues stay out of the run.
  set_property(TARGET ${name} PROPERTY PX_TEST ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PxTestSupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE PX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
