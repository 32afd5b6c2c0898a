# The process tests: a runner that puts the scratch pad, the address book or the calendar on a
# keyboard pipe as a real process, and the helpers with which the end-to-end tests drive, signal
# and kill it.
add_executable(zem_headless_runner ${CMAKE_SOURCE_DIR}/tests/process/runner_main.cpp)
target_link_libraries(zem_headless_runner PRIVATE zem_jot zem_adrs zem_zem)
set_target_properties(zem_headless_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The test clock that the end-to-end tests and the benchmarks preload into the real programs to
# run them on a fixed day; it is neither installed nor packaged.
add_library(zem_test_clock SHARED ${CMAKE_SOURCE_DIR}/tests/process/test_clock.cpp)
target_link_libraries(zem_test_clock PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(zem_test_clock PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(zem_bench zem_test_clock)

file(GLOB process_helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/process/*.cpp)
list(FILTER process_helpers EXCLUDE REGEX "/(runner_main|test_clock)\\.cpp$")
target_sources(zem_e2e_tests PRIVATE ${process_helpers})
add_dependencies(zem_e2e_tests zem_headless_runner zem_test_clock)
