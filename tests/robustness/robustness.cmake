# The robustness checks: the random-key driver (linked into the unit tests), the long soak run,
# and, with clang and ZEM_FUZZ, the coverage-guided fuzz targets for damaged data files.
file(GLOB robustness_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/robustness/*.cpp)
list(FILTER robustness_src EXCLUDE REGEX "/soak_main\\.cpp$")
add_library(zem_robustness STATIC ${robustness_src})
target_link_libraries(zem_robustness PUBLIC zem_console_testing zem_jot zem_adrs zem_zem
                      Threads::Threads)
target_link_libraries(zem_tests PRIVATE zem_robustness)

add_executable(zem_soak tests/robustness/soak_main.cpp)
target_link_libraries(zem_soak PRIVATE zem_robustness)
set_target_properties(zem_soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

option(ZEM_FUZZ "Build the libFuzzer targets for damaged files (clang only)" OFF)
if(ZEM_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage for the code under test; the targets themselves link the fuzzer's main.
  foreach(library zem_console zem_jot zem_adrs zem_zem)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  foreach(program jot adrs zem)
    add_executable(zem_fuzz_${program} fuzz/${program}_fuzz.cpp fuzz/fuzz_case.cpp)
    target_compile_options(zem_fuzz_${program} PRIVATE -fsanitize=fuzzer)
    target_link_options(zem_fuzz_${program} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(zem_fuzz_${program} PRIVATE zem_robustness)
  endforeach()
  # The iCalendar reader of zemconv, with what an import would add and the export read back.
  target_compile_options(zem_conv PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(zem_fuzz_ical fuzz/ical_fuzz.cpp)
  target_compile_options(zem_fuzz_ical PRIVATE -fsanitize=fuzzer)
  target_link_options(zem_fuzz_ical PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zem_fuzz_ical PRIVATE zem_conv)
  # The vCard and CSV readers of zemconv, with the placing into fields and an import, export and
  # re-import in empty folders.
  add_executable(zem_fuzz_contacts fuzz/contacts_fuzz.cpp)
  target_compile_options(zem_fuzz_contacts PRIVATE -fsanitize=fuzzer)
  target_link_options(zem_fuzz_contacts PRIVATE -fsanitize=fuzzer)
  target_link_libraries(zem_fuzz_contacts PRIVATE zem_conv)
endif()
