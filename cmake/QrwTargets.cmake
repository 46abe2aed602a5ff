# Helpers shared by every target that uses the plug-in's JUCE build (qrw_juce).

# Debian's JUCE is built against the system's compression and image libraries instead of the
# copies that upstream JUCE embeds.
add_library(qrw_system_libs INTERFACE)

if(WIN32)
    # Cross-built for Windows: MinGW-w64's static zlib, and libpng and libjpeg as the static
    # libraries that scripts/build-windows.sh builds from Debian's sources (on CMAKE_FIND_ROOT_PATH).
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(qrw_system_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QRW_SYSTEM_LIBS REQUIRED IMPORTED_TARGET zlib libpng libjpeg)
    target_link_libraries(qrw_system_libs INTERFACE PkgConfig::QRW_SYSTEM_LIBS)
endif()

# The test programs' optimisation, in place of JUCE's recommended one. Debug builds are JUCE's
# (-g -O0). Release builds of the tests are the cross-built suites, for Windows and arm64: they
# check the shipped code, which keeps -O3 and link-time optimisation, and are themselves compiled
# at -O1, which takes a third of -O3's time for the same checks (the JUCE that the host-level
# suite compiles included).
add_library(qrw_test_config_flags INTERFACE)
target_compile_options(qrw_test_config_flags INTERFACE
    $<$<CONFIG:Debug>:-g -O0>
    $<$<CONFIG:Release>:-O1 -fno-lto>)

# Compiles `target` with exactly the include paths and definitions that the JUCE modules were
# compiled with (qrw_juce's, so every translation unit sees the same JUCE classes) and links the
# compiled modules. A test program (TEST_PROGRAM) is optimised as the tests are; the link-time
# optimisation comes first, from qrw_juce, so that the tests' own flags come after it.
# Usage: qrw_use_juce(<target> [TEST_PROGRAM])
function(qrw_use_juce target)
    cmake_parse_arguments(PARSE_ARGV 1 use "TEST_PROGRAM" "" "")
    if(use_TEST_PROGRAM)
        set(config_flags qrw_test_config_flags)
    else()
        set(config_flags juce::juce_recommended_config_flags)
    endif()

    target_link_libraries(${target} PUBLIC qrw_juce)
    target_link_libraries(${target} PRIVATE
        ${config_flags}
        juce::juce_recommended_warning_flags)
endfunction()

# Our sources include JUCE's module headers, whose parsing was most of each translation unit's
# compile time. Targets with several sources of ours parse them once, into a precompiled header
# of the given module headers (their modules must be in the target). The JUCE module sources that
# a target compiles are left out by qrw_compile_juce_modules(). The target is compiled without the
# compiler cache (qrw_compile_without_cache), unless it says KEEP_CACHE because it compiles JUCE's
# module sources too, which the cache does keep (a host program).
# Usage: qrw_precompile_juce_headers(<target> [KEEP_CACHE] <module>...), e.g. juce_audio_processors
function(qrw_precompile_juce_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 pch "KEEP_CACHE" "" "")
    set(headers "")
    foreach(module IN LISTS pch_UNPARSED_ARGUMENTS)
        list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${module}/${module}.h$<ANGLE-R>>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    if(NOT pch_KEEP_CACHE)
        qrw_compile_without_cache(${target})
    endif()
endfunction()

# A precompiled header is made again in every build tree, and never as the same file (GCC's holds
# the compiler's own addresses; clang's differs from one tree to the next too), so the compiler
# cache never finds an object that reads one, while hashing the header (400 MB of GCC's) took a
# second or more of each such source's compile: a target whose sources all read one is compiled
# without the cache.
function(qrw_compile_without_cache target)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()

# The layer libraries' sources all parse the same JUCE module headers with the same flags: one
# precompiled header (qrw_juce_headers, made in the top folder) serves them all, instead of one per
# library, each of which took as long to make as a dozen of our sources. The libraries are
# compiled as that header was, hidden visibility included (nothing of ours is exported from the
# plug-in's modules). Usage: qrw_share_juce_headers(<layer library>)
function(qrw_share_juce_headers target)
    target_precompile_headers(${target} REUSE_FROM qrw_juce_headers)
    qrw_compile_without_cache(${target})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# JUCE's module sources compiled in the calling folder: without our precompiled header, since they
# include the module headers their own way. With GCC, optimised, GCC 12 reports a dangling pointer
# in JUCE's listener lists (an iterator on the stack unlinks itself before it goes) and overflows in
# lilv's messages: false alarms in JUCE's own code, silenced for those sources only. They are also
# compiled without link-time optimisation, which is for our own code: compiled to machine code
# once, and cached, JUCE is not compiled again at each Release link of the programs and plug-ins
# that share it (two minutes a link).
function(qrw_compile_juce_modules)
    file(GLOB module_sources "${JUCE_MODULES_DIR}/*/juce_*.cpp"
                             "${CMAKE_BINARY_DIR}/juce-mends/*/*/juce_*.cpp")
    set_source_files_properties(${module_sources} PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON
        SKIP_UNITY_BUILD_INCLUSION ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS
            "-Wno-dangling-pointer;-Wno-format-overflow;$<$<CONFIG:Release>:-fno-lto>")
    endif()
endfunction()
