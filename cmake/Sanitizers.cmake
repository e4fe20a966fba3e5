# Developer builds with run-time checks. KELVARO_SANITIZE: the whole program and its tests with
# AddressSanitizer, UndefinedBehaviorSanitizer and the leak checker. KELVARO_FUZZ (clang): the
# same checks plus the coverage libFuzzer steers by; the fuzz targets become libFuzzer programs.
option(KELVARO_SANITIZE "Build everything with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer" OFF)
option(KELVARO_FUZZ "Build the fuzz targets as libFuzzer programs (needs clang)" OFF)

set(KELVARO_SANITIZER_ENV "")
if(KELVARO_SANITIZE OR KELVARO_FUZZ)
    set(checks address,undefined)
    if(KELVARO_FUZZ)
        if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            message(FATAL_ERROR "KELVARO_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
        endif()
        set(checks ${checks},fuzzer-no-link)
    endif()
    add_compile_options(-fsanitize=${checks} -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
    # Leaks inside Qt's own code are suppressed, each with its reason, in this file.
    set(KELVARO_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan-qt.supp)
    # intercept_tls_get_addr=0: the runtimes of gcc 12 and clang 14 take a thread-local block of a
    # module loaded later (a Qt plugin) that malloc placed 16 bytes past a page boundary for one
    # of glibc 2.19's and read its range from the allocator's header; the leak check at the end
    # then crashes scanning it. Where the block lands, and so whether a run crashes, changes with
    # any change to the code. Uninterpreted, the block is heap reached from the thread's vector of
    # such blocks and is scanned as any other.
    set(KELVARO_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
        "LSAN_OPTIONS=suppressions=${KELVARO_LSAN_SUPPRESSIONS}:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
