# Faults of the installed JUCE (7.0.5 from Debian) that reach our users, mended in our own build.
#
# JUCE is never copied into the repository: at configure time the one affected file is read from
# the installed modules, the faulty text is replaced, and the result is written into the build
# tree, where only the target that needs it picks it up. When the installed JUCE no longer holds
# the faulty text (a release that has fixed it), nothing is mended and configure says so.

# Sets <out_var> to the mended copy of <relative_path> (relative to the JUCE modules folder) under
# <folder>, or to "" when <fault> is not found exactly once in the installed file.
function(qrw_mend_juce_file out_var folder relative_path fault mend)
    if(QRW_SKIP_JUCE_MENDS)
        message(STATUS "JUCE mend switched off: ${relative_path} used as installed")
        set(${out_var} "" PARENT_SCOPE)
        return()
    endif()

    set(original "${JUCE_MODULES_DIR}/${relative_path}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
    file(READ "${original}" text)

    string(FIND "${text}" "${fault}" first)
    string(FIND "${text}" "${fault}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(STATUS "JUCE mend skipped: ${relative_path} no longer holds the faulty code")
        set(${out_var} "" PARENT_SCOPE)
        return()
    endif()

    string(REPLACE "${fault}" "${mend}" mended "${text}")

    # Rewritten only when it changes, so a reconfigure does not rebuild the wrapper.
    set(copy "${folder}/${relative_path}")
    file(WRITE "${copy}.new" "${mended}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")

    message(STATUS "JUCE mend applied: ${relative_path}")
    set(${out_var} "${copy}" PARENT_SCOPE)
endfunction()

# VST3: the client copies each input bus's channel mapping by value on every process call. The
# mapping holds a std::vector, so every block allocates and frees memory on the host's audio
# thread. Taking it by reference, as later JUCE releases do, allocates nothing. The wrapper
# includes the header through the module path, so the mended copy is put first on the VST3
# target's include path and shadows the installed header there, and nowhere else.
function(qrw_mend_vst3_channel_mapping target)
    set(folder "${CMAKE_BINARY_DIR}/juce-mends/vst3")
    qrw_mend_juce_file(mended "${folder}" "juce_audio_processors/format_types/juce_VST3Common.h"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    if(mended)
        target_include_directories(${target} BEFORE PRIVATE "${folder}")
    endif()
endfunction()

# LV2: the client's manifest gives the steps of a choice parameter normalised values (0, 0.5, 1)
# while its range is in plain values (0 ... 2), so an LV2 host that picks "Warm" sends 0.5 and
# gets "Clean". The mend writes each step's plain value. The wrapper reaches the client through
# a relative include, so both files are copied and the wrapper source of the LV2 target is
# replaced by the copy.
function(qrw_mend_lv2_scale_points)
    set(folder "${CMAKE_BINARY_DIR}/juce-mends/lv2")
    qrw_mend_juce_file(client "${folder}" "juce_audio_plugin_client/LV2/juce_LV2_Client.cpp"
        [[rdf:value " << value << " ;\n"]]
        [[rdf:value " << (dynamic_cast<const RangedAudioParameter*> (&param) != nullptr ? dynamic_cast<const RangedAudioParameter*> (&param)->convertFrom0to1 (value) : value) << " ;\n"]])

    if(NOT client)
        return()
    endif()

    set(wrapper_path "juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    set(wrapper "${folder}/${wrapper_path}")
    file(COPY_FILE "${JUCE_MODULES_DIR}/${wrapper_path}" "${wrapper}" ONLY_IF_DIFFERENT)

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_LV2\\.cpp$" "${wrapper}")
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
