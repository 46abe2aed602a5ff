# Helpers shared by every target that uses the JUCE build of the plug-in's shared-code target.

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

# Compiles `target` with exactly the include paths and definitions that the JUCE modules were
# compiled with (so every translation unit sees the same JUCE classes) and links the compiled
# modules. This is how the plug-in's own wrapper targets use the shared code too.
function(qrw_use_juce target)
    target_include_directories(${target} PRIVATE
        "$<TARGET_PROPERTY:QRWCompressor,INCLUDE_DIRECTORIES>")
    target_compile_definitions(${target} PRIVATE
        "$<TARGET_PROPERTY:QRWCompressor,COMPILE_DEFINITIONS>")
    target_link_libraries(${target} PUBLIC QRWCompressor)
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
endfunction()
