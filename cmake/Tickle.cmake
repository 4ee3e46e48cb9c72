# Shared build settings and the helpers every folder uses to declare libraries and tests.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(GNUInstallDirs)
# Installed, the binary and our libraries find our libraries in their private folder.
set(TICKLE_INSTALL_LIBDIR lib/tickle-the-ogre)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${TICKLE_INSTALL_LIBDIR};$ORIGIN")
# Libraries that only register components are linked for their static initializers: keep them
# even though no symbol of theirs is referenced.
add_link_options(LINKER:--no-as-needed)
# lld (Debian's lld package) links our libraries and the many test programs faster than GNU ld.
find_program(TICKLE_LLD ld.lld)
if(TICKLE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Calls inside one of our shared libraries may be inlined (nobody interposes our symbols).
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)

set(TICKLE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
# GCC 12 reports "literal" + std::string as an overlapping memcpy at -O2 (GCC bug 105651: the
# warning comes from its own <string>, for code that is fine); later compilers do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TICKLE_WARNINGS -Wno-restrict)
endif()
# Unity builds (-DCMAKE_UNITY_BUILD=ON, as ./test.sh configures them) compile sixteen sources of a
# target as one file: the headers are read and their inline code compiled once per batch.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# A unity build includes each .cpp into a batch file, so GCC takes a file's own types (anonymous
# namespace) in its classes and coroutine frames for types of a header; built file by file, the
# warning still guards the headers.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TICKLE_WARNINGS -Wno-subobject-linkage)
endif()
# Sanitizer builds hunt faults, not speed: unoptimized with line tables, reports are readable (file
# and line on every frame), and the suite builds in 60 % of the time of -O1 while it runs about
# twice as long: a sixth less in all. The fuzz build asks for -O1, where each second of fuzzing
# should run as many inputs as it can.
set(TICKLE_SANITIZE_OPT -O0 CACHE STRING "Optimization level of the sanitizer builds")
if(TICKLE_SANITIZE)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "${TICKLE_SANITIZE_OPT} -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${TICKLE_SANITIZE_OPT} -DNDEBUG")
  set(TICKLE_SAN_FLAGS -fsanitize=${TICKLE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
  add_compile_options(${TICKLE_SAN_FLAGS})
  add_link_options(${TICKLE_SAN_FLAGS})
endif()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(tickle_add_subdirs dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# tickle_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# A shared library (so registration statics always link in) whose headers are included from the project root ("engine/core/world.h").
function(tickle_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TICKLE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY TICKLE_LIBRARIES ${name})
endfunction()

# tickle_test(NAME SOURCES t.cpp DEPS lib ... [LABELS threaded])
# A GoogleTest program; each TEST becomes a CTest test carrying LABELS. Tests labelled
# "threaded" (instead of "unit") also run under ThreadSanitizer.
function(tickle_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TICKLE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    TICKLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TICKLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # One label per program: gtest_discover_tests cannot pass a list through its properties.
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  if("threaded" IN_LIST ARG_LABELS)
    # The ThreadSanitizer pass of ./test.sh builds only these (target "threaded_tests").
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" DISCOVERY_TIMEOUT 60)
endfunction()

# tickle_bench(NAME SOURCES b.cpp DEPS lib ...)
function(tickle_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TICKLE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE TICKLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
