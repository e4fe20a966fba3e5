# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all): checked
# buffer functions, stack protection, position-independent executables, and relocations resolved
# at start and then made read-only. Left out of the sanitizer and fuzz builds, whose run-time
# checks replace the checked functions and clash with them.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(NOT (KELVARO_SANITIZE OR KELVARO_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # The checked functions need an optimised build; without one glibc only warns in every file.
    add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "KELVARO_HAS${flag}" supported)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            add_compile_options(${flag})
        endif()
    endforeach()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    check_pie_supported()
endif()
