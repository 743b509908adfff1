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
#
# Starting a sanitized test process costs most of a second (loading and
# relocating the libraries, registering their globals), more than most tests
# take, so ctest does not start one process per test: each executable runs
# as a few shards (GoogleTest's own sharding, one ctest test "<name>/<i>" per
# shard, about PX_TESTS_PER_SHARD tests each), which ctest runs side by side.
# A failing shard prints only its failures; every shard writes its tests'
# times to build/<preset>/test-results/.
option(PX_UNITY_TESTS "Compile the test files of each test executable a few at a time in one unit" ON)
set(PX_TESTS_PER_SHARD 40 CACHE STRING "About how many tests one ctest shard of a test executable runs")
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
  if(PX_UNITY_TESTS)
    # Test files of one executable instantiate the same templates (the
    # fixtures, GoogleTest's checks, the containers they compare), so they
    # are compiled a few at a time in one unit, each instance once. A file's
    # own fixture in an anonymous namespace is then no longer in the main
    # file, which GCC would warn about.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()

  # The shard count follows the number of tests the sources declare.
  set(count 0)
  foreach(src ${ARG_SOURCES})
    file(STRINGS ${src} declared REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P) *\\(")
    list(LENGTH declared n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + ${PX_TESTS_PER_SHARD} - 1) / ${PX_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(results ${PROJECT_BINARY_DIR}/test-results)
  foreach(i RANGE 1 ${shards})
    math(EXPR index "${i} - 1")
    add_test(NAME ${name}/${i}
             COMMAND ${name} --gtest_brief=1 --gtest_output=xml:${results}/${name}.${i}.xml
             WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name}/${i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
endfunction()

# Precompiled headers. Nine tenths of what a translation unit parses comes
# from the standard library (and, in the tests, GoogleTest), so every C++
# target reuses one precompiled set of those headers instead of parsing them
# again in each file. GCC takes a precompiled header only where it was built
# with the same code-generation flags: libraries compile with -fPIC and the
# test executables with -fPIE, so each kind has its own set, built once by
# a small object library of its own (PxPchLib, PxPchTest). A header changed
# here changes nothing but build time.
set(PX_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <climits> <cmath> <complex> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <deque> <filesystem> <fstream>
  <functional> <iterator> <limits> <list> <map> <memory> <mutex> <numbers>
  <optional> <set> <sstream> <string> <thread> <utility> <vector>)

# Gives every library and every test executable below the source directory
# the precompiled set of its kind; called once, after every directory has
# added its targets.
function(px_precompile_headers)
  if(PX_NO_PCH)
    return()
  endif()
  set(stub ${PROJECT_BINARY_DIR}/px_pch_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Only carries the precompiled headers.\n")
  endif()

  add_library(PxPchLib OBJECT ${stub})
  target_precompile_headers(PxPchLib PRIVATE ${PX_PCH_STANDARD})

  set(have_test_pch OFF)
  if(PX_BUILD_TESTS AND TARGET GTest::gtest)
    add_library(PxPchTest OBJECT ${stub})
    # The flags of an executable: position independent for an executable only.
    set_target_properties(PxPchTest PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(PxPchTest PRIVATE -fPIE)
    target_link_libraries(PxPchTest PRIVATE GTest::gtest)
    target_precompile_headers(PxPchTest PRIVATE ${PX_PCH_STANDARD} <gtest/gtest.h>)
    set(have_test_pch ON)
  endif()

  px_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    if(target MATCHES "^PxPch")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(pch OR reuse)
      continue()
    endif()
    if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
      get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
      if(pic OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        target_precompile_headers(${target} REUSE_FROM PxPchLib)
      endif()
    elseif(type STREQUAL "EXECUTABLE" AND have_test_pch)
      get_target_property(is_test ${target} PX_TEST)
      if(is_test)
        target_precompile_headers(${target} REUSE_FROM PxPchTest)
      endif()
    endif()
  endforeach()
endfunction()

# Every buildsystem target defined in dir and the directories below it.
function(px_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    px_collect_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A check that each test file compiles on its own. The unity batches of the
# test executables hide a file that uses a header only a file before it in its
# batch includes; such a file breaks the build once a file is added ahead of
# it or PX_UNITY_TESTS is off. For every test executable an object library
# compiles each of its sources alone, with the executable's flags, include
# folders, definitions and precompiled headers, but syntax only
# (-fsyntax-only, added by cmake/px-syntax-g++): it parses and checks,
# generates no code and leaves a stand-in object file, so that a file is
# checked again only when it or a header it includes changed, and the
# compiler cache keeps the result for other build folders. Part of the build;
# the target px_syntax_check runs the check alone.
option(PX_SYNTAX_CHECK "Check that every test file compiles outside its unity batch (syntax only)" ON)
function(px_check_test_syntax)
  # Compiled one by one, the test files need no second look.
  if(NOT PX_BUILD_TESTS OR NOT PX_SYNTAX_CHECK OR NOT PX_UNITY_TESTS)
    return()
  endif()
  add_custom_target(px_syntax_check)
  # Through the compiler cache when there is one: a clone checks only what
  # the cache has not seen checked. The cache tells compilers apart by the
  # real compiler's file.
  set(cache -)
  if(CCACHE_PROGRAM)
    set(cache ${CCACHE_PROGRAM})
  endif()
  file(REAL_PATH ${CMAKE_CXX_COMPILER} compiler)
  set(launcher ${PROJECT_SOURCE_DIR}/cmake/px-syntax-only.sh ${cache} ${compiler})
  px_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(is_test ${target} PX_TEST)
    get_target_property(type ${target} TYPE)
    if(NOT is_test OR NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(files "")
    foreach(src ${sources})
      if(src MATCHES "\\.(cpp|cc|cxx)$")
        get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
        list(APPEND files ${src})
      endif()
    endforeach()
    if(NOT files)
      continue()
    endif()
    set(check ${target}_syntax)
    add_library(${check} OBJECT ${files})
    # The usage requirements of what the executable links (entries added
    # from another directory come wrapped in markers of that directory).
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(libs)
      list(FILTER libs EXCLUDE REGEX "^::@")
      target_link_libraries(${check} PRIVATE ${libs})
    endif()
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      get_target_property(value ${target} ${property})
      if(value)
        set_property(TARGET ${check} APPEND PROPERTY ${property} ${value})
      endif()
    endforeach()
    # Compiled as an executable's sources are, so that the executables'
    # precompiled headers fit.
    # No source waits for the libraries to be built: none of them generates
    # a header.
    set_target_properties(${check} PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE OFF
      OPTIMIZE_DEPENDENCIES ON CXX_COMPILER_LAUNCHER "${launcher}")
    target_compile_options(${check} PRIVATE -fPIE)
    get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(reuse)
      target_precompile_headers(${check} REUSE_FROM ${reuse})
    endif()
    add_dependencies(px_syntax_check ${check})
  endforeach()
endfunction()
