# What the host-level suite's builds share, on Linux and on Windows: a console program with JUCE's
# VST3 hosting compiled in (and LV2's where the plug-in is built as LV2), without the parts of
# JUCE the suite never uses, and the tests that run on both platforms. A host never contains the
# plug-in's code, so JUCE is compiled once more for this binary.
#
# Usage: qrw_add_host_program(<target> [LV2] SOURCES <sources...>): a host program with the
# suite's hosting support (HostedPlugin), and no tests.
function(qrw_add_host_program target)
    cmake_parse_arguments(PARSE_ARGV 1 host "LV2" "" "SOURCES")
    set(folder "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")

    juce_add_console_app(${target} PRODUCT_NAME "${target}")
    target_sources(${target} PRIVATE "${folder}/HostedPlugin.cpp" ${host_SOURCES})
    target_include_directories(${target} PRIVATE "${folder}")
    qrw_precompile_juce_headers(${target} KEEP_CACHE juce_audio_processors)

    if(host_LV2)
        set(lv2_hosting 1)
    else()
        set(lv2_hosting 0)
    endif()

    target_compile_definitions(${target} PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=${lv2_hosting}
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_DISABLE_JUCE_VERSION_PRINTING=1
        JUCE_STANDALONE_APPLICATION=1)

    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_gui_basics
        qrw_system_libs
        juce::juce_recommended_warning_flags)
endfunction()

# Usage: qrw_add_host_suite(<target> [LV2] SOURCES <platform's own sources...>)
function(qrw_add_host_suite target)
    cmake_parse_arguments(PARSE_ARGV 1 suite "LV2" "" "SOURCES")
    set(folder "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")

    if(suite_LV2)
        set(lv2 LV2)
    endif()

    qrw_add_host_program(${target} ${lv2} SOURCES
        "${folder}/HostTestMain.cpp"
        "${folder}/HostTests.cpp"
        "${folder}/HostLookaheadTests.cpp"
        "${folder}/HostOversizedBlockTests.cpp"
        "${folder}/HostSideChainTests.cpp"
        ${suite_SOURCES})

    target_link_libraries(${target} PRIVATE GTest::gtest qrw_test_config_flags)
endfunction()
