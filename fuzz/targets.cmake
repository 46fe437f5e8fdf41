# Included at the end of the project's top folder, once every library exists.
foreach(fuzzer fuzz_csv fuzz_sheet fuzz_catalogue)
    add_executable(${fuzzer} ${CMAKE_CURRENT_LIST_DIR}/${fuzzer}.cpp)
    target_include_directories(${fuzzer} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(${fuzzer} PRIVATE larkspur_core)
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
endforeach()
