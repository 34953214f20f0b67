# ASan + UBSan for the sanitizer build; applied to everything so that the libraries and tests agree.
if(TESSALY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for the race-checking build of the unit, scene and net suites (make test-tsan).
if(TESSALY_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# The fuzzing build (make fuzz): clang's libFuzzer with ASan + UBSan. Every library is instrumented for
# coverage; only the harnesses in fuzz/ link libFuzzer's main.
if(TESSALY_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TESSALY_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
