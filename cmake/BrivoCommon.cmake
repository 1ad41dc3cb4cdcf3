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
