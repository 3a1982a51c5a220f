# The flags of the fuzz build (preset "fuzz", clang only): every file of the
# core is instrumented for libFuzzer's coverage and checked by
# AddressSanitizer and UndefinedBehaviorSanitizer; the targets link
# libFuzzer's driver (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (cmake --preset fuzz)")
endif()
# Undefined behaviour stops the run like a crash does, so that the fuzzer
# keeps its input. "function" and "vptr" are left out: Qt's slot calls
# through type-erased function pointers and its RTTI-less casts in headers
# trip them without any fault of ours.
set(QUORVAL_SANITIZERS
    -fsanitize=address,undefined
    -fno-sanitize=function,vptr
    -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${QUORVAL_SANITIZERS} -g -O1)
add_link_options(${QUORVAL_SANITIZERS})
