# Helpers shared by the layer, test, benchmark and fuzz folders.

# kiv_library(<target> [DEPS <targets>...] [LIBS <system libs>...])
# Builds every .cpp of the calling folder into one static library.
function(kiv_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KIV_ALL_LIBS ${target})
endfunction()

# kiv_test(<name> [DEPS <targets>...])
# One test program from every .cpp of the calling tests folder, registered with CTest.
function(kiv_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KIV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KIV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KIV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kiv_fuzzer(<name> <source> [DEPS <targets>...])
function(kiv_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# kiv_programs(<prefix> [LINK <extra>...]): one program per .cpp of the calling folder,
# linked against every layer library.
function(kiv_programs prefix)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  get_property(all GLOBAL PROPERTY KIV_ALL_LIBS)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(stem ${source} NAME_WE)
    add_executable(${prefix}${stem} ${source})
    target_link_libraries(${prefix}${stem} PRIVATE ${all} ${ARG_LINK})
    target_compile_definitions(${prefix}${stem} PRIVATE KIV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KIV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
