# Settings every target of the project's own code gets: strict warnings and, in the ci preset,
# the sanitizers. Third-party code never sees them.
# vt_project_target(<target> [NO_SANITIZE]): NO_SANITIZE for tools that only serve the tests (the
# stand-in platform), where the sanitizers would cost build and run time and check nothing of ours
# that ships.
function(vt_project_target target)
    cmake_parse_arguments(ARG "NO_SANITIZE" "" "" ${ARGN})
    vt_compile_settings(${target} "${ARG_NO_SANITIZE}")
    if(NOT ARG_NO_SANITIZE)
        vt_precompiled_headers(${target})
    endif()
endfunction()

# vt_system_library(<target> <imported library>): <target> calls the library through
# core/systemlibrary.h, which reads it with dlopen on Linux. There the target takes only the
# library's headers; elsewhere it links the library.
function(vt_system_library target library)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_include_directories(${target} SYSTEM PRIVATE
            $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_options(${target} PRIVATE
            $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_OPTIONS>)
    else()
        target_link_libraries(${target} PRIVATE ${library})
    endif()
endfunction()

function(vt_compile_settings target no_sanitize)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
    if(VITRELLA_SANITIZE AND NOT no_sanitize)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Precompiled headers: nlohmann/json and QCoro over Qt Core/Network sit under nearly every file of
# ours and cost more to parse than most files themselves. They are compiled once per build for the
# libraries and once for the programs, and every target reuses one of the two: GCC takes a
# precompiled header only with the same flags, and libraries build with -fPIC, programs with -fPIE.
# A header per target would cost more than it saves, most test programs being one file.
option(VITRELLA_PCH "Precompile the heavy shared headers" OFF)
set(VT_PCH_HEADERS
    <nlohmann/json.hpp>
    <QCoro/QCoroTask>
    <QCoro/QCoroNetworkReply>
    <QtCore/QObject>
    <QtCore/QString>
    <QtNetwork/QNetworkReply>)

function(vt_precompiled_headers target)
    if(NOT VITRELLA_PCH OR APPLE)
        return()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(donor vt_pch_program)
    else()
        set(donor vt_pch_library)
    endif()
    if(NOT TARGET ${donor})
        set(source ${CMAKE_BINARY_DIR}/${donor}.cpp)
        if(donor STREQUAL "vt_pch_program")
            file(WRITE ${source} "int main() { return 0; }\n")
            add_executable(${donor} EXCLUDE_FROM_ALL ${source})
        else()
            file(WRITE ${source} "")
            add_library(${donor} OBJECT EXCLUDE_FROM_ALL ${source})
        endif()
        target_link_libraries(${donor} PRIVATE Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network
            nlohmann_json::nlohmann_json)
        vt_compile_settings(${donor} "")
        target_precompile_headers(${donor} PRIVATE ${VT_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # The shared header reads these, whether or not the target itself does.
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network
        nlohmann_json::nlohmann_json)
    # A target whose flags differ (-pthread from GLib) compiles without it rather than failing.
    set_target_properties(${target} PROPERTIES PCH_WARN_INVALID OFF)
endfunction()
