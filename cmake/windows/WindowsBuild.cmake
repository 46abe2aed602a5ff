# What the Windows build (cross-compiled with cmake/windows/mingw-w64-x86_64.cmake) adds once the
# targets exist: the version resource and application manifest of each Windows binary, and the
# wrapper that runs the build's Windows programs under Wine.

# Sets QRW_RC_COMPANY, QRW_RC_PRODUCT and QRW_RC_VERSION to the plug-in's company, product name
# and version as juce_add_plugin was given them, and QRW_RC_VERSION_NUMBERS to the version's four
# numbers (1.0.0 is 1;0;0;0), as version resources carry them.
macro(qrw_read_version_names)
    get_target_property(QRW_RC_COMPANY QRWCompressor JUCE_COMPANY_NAME)
    get_target_property(QRW_RC_PRODUCT QRWCompressor JUCE_PRODUCT_NAME)
    get_target_property(QRW_RC_VERSION QRWCompressor JUCE_VERSION)
    string(REPLACE "." ";" QRW_RC_VERSION_NUMBERS "${QRW_RC_VERSION}")
    list(APPEND QRW_RC_VERSION_NUMBERS 0 0 0 0)
    list(SUBLIST QRW_RC_VERSION_NUMBERS 0 4 QRW_RC_VERSION_NUMBERS)
endmacro()

# Gives `target` the version resource and manifest of cmake/windows/version.rc.in, with the
# plug-in's company, product name and version as juce_add_plugin was given them.
# file_type: VFT_DLL or VFT_APP. Windows reads a module's manifest from resource 2 and a
# program's from resource 1.
function(qrw_add_version_resource target description file_type)
    qrw_read_version_names()
    list(JOIN QRW_RC_VERSION_NUMBERS "," QRW_RC_VERSION_COMMAS)

    set(QRW_RC_DESCRIPTION "${description}")
    set(QRW_RC_FILE_TYPE "${file_type}")
    set(QRW_RC_MANIFEST "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qrw.manifest")

    if(file_type STREQUAL "VFT_DLL")
        set(QRW_RC_MANIFEST_ID 2)
    else()
        set(QRW_RC_MANIFEST_ID 1)
    endif()

    set(rc_file "${CMAKE_BINARY_DIR}/windows-resources/${target}.rc")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in" "${rc_file}" @ONLY)
    set_property(SOURCE "${rc_file}" APPEND PROPERTY OBJECT_DEPENDS "${QRW_RC_MANIFEST}")
    set(${target}_rc_file "${rc_file}" PARENT_SCOPE)
endfunction()

# The VST3 module: JUCE gives a plug-in no resources of its own.
qrw_add_version_resource(QRWCompressor_VST3 "QRW Compressor" VFT_DLL)
target_sources(QRWCompressor_VST3 PRIVATE "${QRWCompressor_VST3_rc_file}")

# The standalone application: JUCE gives it a resource script of its own, which lacks the fixed
# product version and the manifest; ours replaces it.
if(TARGET QRWCompressor_Standalone)
    qrw_add_version_resource(QRWCompressor_Standalone "QRW Compressor" VFT_APP)
    get_target_property(sources QRWCompressor_Standalone SOURCES)
    list(FILTER sources EXCLUDE REGEX "/resources\\.rc$")
    set_target_properties(QRWCompressor_Standalone PROPERTIES SOURCES "${sources};${QRWCompressor_Standalone_rc_file}")
endif()

qrw_add_version_resource(qrw-render "QRW Compressor offline renderer" VFT_APP)
target_sources(qrw-render PRIVATE "${qrw-render_rc_file}")

# MinGW has no DirectWrite for JUCE: text is drawn through GDI, as JUCE would choose anyway after
# saying so in a warning.
target_compile_definitions(qrw_juce PUBLIC JUCE_USE_DIRECTWRITE=0)

# MinGW's assembler needs the big object format for code built on JUCE's GUI headers: JUCE gives
# it to the module sources, qrw_juce to the code that includes them.
target_compile_options(qrw_juce INTERFACE -Wa,-mbig-obj)

# Runs a Windows program of this build under Wine, in a Wine prefix of the build tree's own.
set(QRW_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")
set(QRW_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${QRW_WINE_RUN}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
