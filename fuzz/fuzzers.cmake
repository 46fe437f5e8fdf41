# The fuzz programs, for the separate build that scripts/fuzz.sh configures:
# the whole project built with clang, libFuzzer's instrumentation and
# AddressSanitizer, and the fuzz programs linked with libFuzzer. The project
# takes this file in through CMAKE_PROJECT_Larkspur_INCLUDE; the ordinary build
# never sees it. The programs are declared once every library exists.
set(LARKSPUR_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER CALL include ${LARKSPUR_FUZZ_DIR}/targets.cmake)
