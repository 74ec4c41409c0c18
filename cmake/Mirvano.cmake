# Build helpers shared by every folder.

if(WIN32 OR CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(MIRVANO_WINDOWS ON)
else()
  set(MIRVANO_WINDOWS OFF)
endif()

option(MIRVANO_TESTS "Build the tests" ${PROJECT_IS_TOP_LEVEL})
option(MIRVANO_BENCH "Build the benchmarks" ${PROJECT_IS_TOP_LEVEL})
if(MIRVANO_WINDOWS)
  set(MIRVANO_TESTS OFF CACHE BOOL "" FORCE)
  set(MIRVANO_BENCH OFF CACHE BOOL "" FORCE)
endif()

# The compilers' usual warnings, for every target of the project (third-party
# headers come from system include folders, where nothing is reported). With
# MIRVANO_WARNINGS_AS_ERRORS, which every preset sets, a warning fails the
# build.
option(MIRVANO_WARNINGS_AS_ERRORS "Fail the build on a compiler warning" OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlapping copies inside the standard library's
    # char_traits wherever its optimiser inlines "text" + a std::string: a
    # known false positive of that compiler, which comes and goes with the
    # inlining rather than with the code.
    add_compile_options(-Wno-restrict)
  endif()
  if(MIRVANO_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
  endif()
endif()

# mirvano_sources(<var> <folder>...): every .cpp below the folders that is not a
# test (*_test.cpp) nor a test-only helper (*_testutil.cpp).
function(mirvano_sources out)
  set(result)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    foreach(f IN LISTS found)
      if(NOT f MATCHES "_test\\.cpp$" AND NOT f MATCHES "_testutil\\.cpp$"
         AND NOT f MATCHES "/examples/" AND NOT f MATCHES "/testdata/")
        list(APPEND result ${f})
      endif()
    endforeach()
  endforeach()
  # Programs and their own sources are built by their folder's CMakeLists.
  list(FILTER result EXCLUDE REGEX "/host/")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The platform libraries the framework calls.
function(mirvano_link_platform target)
  if(MIRVANO_WINDOWS)
    target_link_libraries(${target} PUBLIC odbc32 advapi32 crypt32 wtsapi32 shell32 user32 ole32 version)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
    pkg_check_modules(ODBC REQUIRED IMPORTED_TARGET odbc)
    pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
    target_link_libraries(${target} PUBLIC PkgConfig::SQLITE3 PkgConfig::ODBC PkgConfig::INIH ${CMAKE_DL_LIBS})
    target_compile_definitions(${target} PUBLIC MIRVANO_HAVE_SQLITE=1)
  endif()
endfunction()

# mirvano_add_tests(<name> <folder>): one GoogleTest program of every
# *_test.cpp (and *_testutil.cpp) below the folder, registered with CTest.
function(mirvano_add_tests name folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*_test.cpp ${CMAKE_SOURCE_DIR}/${folder}/*_testutil.cpp)
  if(NOT tests)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE mirvano mirvano_export_obj GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MIRVANO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MIRVANO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    MIRVANO_EXPORT_LIBRARY="$<TARGET_FILE:Export_Economy_MolnvardeTornsund>")
  add_dependencies(${name} Export_Economy_MolnvardeTornsund)
  if(TARGET nightaudit)
    add_dependencies(${name} nightaudit)
    target_compile_definitions(${name} PRIVATE MIRVANO_NIGHTAUDIT="$<TARGET_FILE:nightaudit>")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
