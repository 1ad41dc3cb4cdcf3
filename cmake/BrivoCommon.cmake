# Shared compile settings for every target of the project.
add_library(brivo_common_cfg INTERFACE)
target_compile_features(brivo_common_cfg INTERFACE cxx_std_20)
if(MSVC)
    # Sources are UTF-8 (Italian texts in literals); MSVC would read them in the system code page.
    target_compile_options(brivo_common_cfg INTERFACE /W4 /utf-8 /permissive- /Zc:__cplusplus)
    target_compile_definitions(brivo_common_cfg INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
    if(BRIVO_WERROR)
        target_compile_options(brivo_common_cfg INTERFACE /WX)
    endif()
else()
    target_compile_options(brivo_common_cfg INTERFACE
        -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
    if(BRIVO_WERROR)
        target_compile_options(brivo_common_cfg INTERFACE -Werror)
    endif()
endif()
target_compile_definitions(brivo_common_cfg INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060000)

# make sanitize: every target of the project built with AddressSanitizer and UndefinedBehaviorSanitizer;
# a finding stops the program. With BRIVO_BUILD_FUZZ (clang) the code also carries libFuzzer's coverage.
if(BRIVO_SANITIZE OR BRIVO_BUILD_FUZZ)
    set(brivo_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(BRIVO_BUILD_FUZZ)
        if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            message(FATAL_ERROR "BRIVO_BUILD_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
        endif()
        list(APPEND brivo_sanitizers -fsanitize=fuzzer-no-link)
    endif()
    target_compile_options(brivo_common_cfg INTERFACE ${brivo_sanitizers})
    target_link_options(brivo_common_cfg INTERFACE -fsanitize=address,undefined)
endif()
