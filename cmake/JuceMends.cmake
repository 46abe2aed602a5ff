# Faults of the installed JUCE (7.0.5 from Debian) that reach our users, mended in our own build.
#
# JUCE is never copied into the repository: at configure time each affected file is read from
# the installed modules, the faulty text is replaced, and the result is written into the build
# tree, where only the target that needs it picks it up. When the installed JUCE no longer holds
# the faulty text (a release that has fixed it), nothing is mended and configure says so.

# Reads <relative_path> (relative to the JUCE modules folder) from the installed JUCE into
# <text_var>; a change to the installed file reconfigures.
function(qrw_read_juce_file text_var relative_path)
    set(original "${JUCE_MODULES_DIR}/${relative_path}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
    file(READ "${original}" text)
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Applies one mend, named <what>, to the text in <text_var>: the arguments after <what> are pairs
# of a faulty text and its replacement. Either every faulty text occurs exactly once and all are
# replaced, or the text is left as it is (a JUCE release that has changed or fixed the code) and
# configure says so. <applied_var> tells which. Each pair is read through ARGV<n>, which keeps the
# semicolons of C++ code intact.
function(qrw_apply_juce_mend text_var applied_var what)
    set(${applied_var} FALSE PARENT_SCOPE)

    if(QRW_SKIP_JUCE_MENDS)
        message(STATUS "JUCE mend switched off: ${what}")
        return()
    endif()

    set(text "${${text_var}}")
    math(EXPR last "${ARGC} - 1")

    foreach(index RANGE 3 ${last} 2)
        string(FIND "${text}" "${ARGV${index}}" first)
        string(FIND "${text}" "${ARGV${index}}" final REVERSE)

        if(first EQUAL -1 OR NOT first EQUAL final)
            message(STATUS "JUCE mend skipped: ${what}: the installed JUCE no longer holds the faulty code")
            return()
        endif()
    endforeach()

    foreach(index RANGE 3 ${last} 2)
        math(EXPR next "${index} + 1")
        string(REPLACE "${ARGV${index}}" "${ARGV${next}}" text "${text}")
    endforeach()

    message(STATUS "JUCE mend applied: ${what}")
    set(${text_var} "${text}" PARENT_SCOPE)
    set(${applied_var} TRUE PARENT_SCOPE)
endfunction()

# Writes <text> as the copy of <relative_path> under <folder>, only when it changes, so a
# reconfigure does not rebuild what includes it.
function(qrw_write_mended_file folder relative_path text)
    set(copy "${folder}/${relative_path}")
    file(WRITE "${copy}.new" "${text}")
    file(COPY_FILE "${copy}.new" "${copy}" ONLY_IF_DIFFERENT)
    file(REMOVE "${copy}.new")
endfunction()

# VST3: three faults of the client, mended in copies of the two files involved.
#
# 1. The client copies each input bus's channel mapping by value on every process call. The
#    mapping holds a std::vector, so every block allocates and frees memory on the host's audio
#    thread. Taking it by reference, as later JUCE releases do, allocates nothing.
#
# 2. The client copies every input channel of a process call into scratch buffers sized for the
#    prepared maximum block, and copies the processed scratch back to the host's outputs, each for
#    the call's whole length. A host that sends a longer block (some do, when rendering offline or
#    freezing) overruns those buffers and corrupts the heap. The mend hands such a call to the
#    processor in consecutive chunks of at most the prepared maximum: each chunk maps its part of
#    every input and output bus (inactive buses, the bypass path and a suspended processor
#    included) at its offset into the host's channels. Parameter changes are read once per call,
#    before the first chunk, as they are for any block; the call's MIDI goes with the first chunk
#    (this plug-in takes none). Nothing allocates.
#
# 3. The client keeps a thread_local flag that the host's audio thread first touches with the
#    first parameter change it sends. In a module opened with dlopen, glibc allocates a thread's
#    block of the module's thread-local storage on that first touch (a malloc inside
#    __tls_get_addr): once per audio thread, which hosts with pools of worker threads hit once per
#    worker. The mend gives the flag the initial-exec TLS model, so it lives in static TLS, set up
#    when the module loads and when each thread starts. glibc keeps only a small reserve of static
#    TLS for modules opened with dlopen: this module's whole TLS segment must fit in it (it is a
#    few dozen bytes; the host-level suite loads the module, so one that did not fit would fail
#    there). Only where TLS models exist (ELF); elsewhere the flag stays as it is.
#
# The wrapper includes the shared header through the module path, so the mended header is put
# first on the VST3 target's include path and shadows the installed one there, and nowhere else.
# The wrapper itself is reached through a relative include, so its copy replaces the wrapper
# source of the VST3 target, with its own relative includes pointed back at the installed module.
function(qrw_mend_vst3_client target)
    set(folder "${CMAKE_BINARY_DIR}/juce-mends/vst3")
    set(common_path "juce_audio_processors/format_types/juce_VST3Common.h")
    set(wrapper_path "juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(outer_path "juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")

    qrw_read_juce_file(common "${common_path}")
    qrw_read_juce_file(wrapper "${wrapper_path}")

    qrw_apply_juce_mend(common mapping_mended "VST3 channel mapping copied on every block"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    # Both files or neither: the wrapper's half uses what the header's half declares.
    set(oversized_common "${common}")
    qrw_apply_juce_mend(oversized_common common_chunked "VST3 blocks longer than prepared (shared header)"
        "        floatData .prepare (numChannels, blockSize);
        doubleData.prepare (numChannels, blockSize);
    }"
        "        // The scratch buffers hold this many samples; longer host blocks are split to fit.
        preparedBlockSize = jmax (1, blockSize);
        floatData .prepare (numChannels, preparedBlockSize);
        doubleData.prepare (numChannels, preparedBlockSize);
    }

    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }"
        "    std::vector<DynamicChannelMapping> outputMap;"
        "    std::vector<DynamicChannelMapping> outputMap;
    int preparedBlockSize = 1;"
        "                                            const std::vector<DynamicChannelMapping>& outputMap)"
        "                                            const std::vector<DynamicChannelMapping>& outputMap,
                                            int sampleOffset = 0)"
        "setUpInputChannels (data,"
        "setUpInputChannels (sampleOffset, data,"
        "static void setUpInputChannels (Steinberg::Vst::ProcessData& data,"
        "static void setUpInputChannels (int sampleOffset, Steinberg::Vst::ProcessData& data,"
        "busPtr[channelIndex],"
        "busPtr[channelIndex] + sampleOffset,"
        "                          Steinberg::Vst::ProcessData& hostData)
        : buffer (mapperData.getMappedBuffer (hostData, *inputMapIn, *outputMapIn)),
          outputMap (outputMapIn),
          data (hostData)"
        "                          Steinberg::Vst::ProcessData& hostData,
                          int sampleOffsetIn = 0)
        : buffer (mapperData.getMappedBuffer (hostData, *inputMapIn, *outputMapIn, sampleOffsetIn)),
          outputMap (outputMapIn),
          data (hostData),
          sampleOffset (sampleOffsetIn)"
        "    ClientRemappedBuffer (ClientBufferMapper& mapperIn, Steinberg::Vst::ProcessData& hostData)
        : ClientRemappedBuffer (mapperIn.getData (detail::Tag<FloatType>{}),
                                &mapperIn.getInputMap(),
                                &mapperIn.getOutputMap(),
                                hostData)"
        "    ClientRemappedBuffer (ClientBufferMapper& mapperIn, Steinberg::Vst::ProcessData& hostData, int sampleOffsetIn = 0)
        : ClientRemappedBuffer (mapperIn.getData (detail::Tag<FloatType>{}),
                                &mapperIn.getInputMap(),
                                &mapperIn.getOutputMap(),
                                hostData,
                                sampleOffsetIn)"
        "    Steinberg::Vst::ProcessData& data;"
        "    Steinberg::Vst::ProcessData& data;
    int sampleOffset = 0;"
        "FloatVectorOperations::copy (hostChannel, buffer.getReadPointer ((int) juceChannel)"
        "FloatVectorOperations::copy (hostChannel + sampleOffset, buffer.getReadPointer ((int) juceChannel)"
        "FloatVectorOperations::clear (hostChannel, (size_t) data.numSamples);"
        "FloatVectorOperations::clear (hostChannel + sampleOffset, (size_t) data.numSamples);"
        "FloatVectorOperations::clear (ptr, (int) data.numSamples);"
        "FloatVectorOperations::clear (ptr + sampleOffset, (int) data.numSamples);")

    qrw_apply_juce_mend(wrapper tls_mended "VST3 parameter-change flag allocating on a new audio thread"
        "static thread_local bool inParameterChangedCallback = false;"
        "#if defined (__ELF__)
 static thread_local bool inParameterChangedCallback __attribute__ ((tls_model (\"initial-exec\"))) = false;
#else
 static thread_local bool inParameterChangedCallback = false;
#endif")

    set(wrapper_chunked FALSE)

    if(common_chunked)
        set(oversized_wrapper "${wrapper}")
        qrw_apply_juce_mend(oversized_wrapper wrapper_chunked "VST3 blocks longer than prepared (wrapper)"
            "    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data };"
            "    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
    {
        // A block longer than the scratch buffers goes to the processor in chunks that fit them.
        const auto maxChunk = (Steinberg::int32) bufferMapper.getPreparedBlockSize();

        if (data.numSamples <= maxChunk)
        {
            processAudioChunk<FloatType> (data, 0);
            return;
        }

        auto chunk = data;

        for (Steinberg::int32 offset = 0; offset < data.numSamples; offset += maxChunk)
        {
            chunk.numSamples = jmin (maxChunk, data.numSamples - offset);
            processAudioChunk<FloatType> (chunk, (int) offset);
            midiBuffer.clear(); // the call's events went with its first chunk
        }
    }

    template <typename FloatType>
    void processAudioChunk (Vst::ProcessData& data, int sampleOffset)
    {
        ClientRemappedBuffer<FloatType> remappedBuffer { bufferMapper, data, sampleOffset };")

        if(wrapper_chunked)
            set(common "${oversized_common}")
            set(wrapper "${oversized_wrapper}")
        endif()
    endif()

    if(mapping_mended OR wrapper_chunked)
        qrw_write_mended_file("${folder}" "${common_path}" "${common}")
        target_include_directories(${target} BEFORE PRIVATE "${folder}")
    endif()

    if(wrapper_chunked OR tls_mended)
        # The copy lives elsewhere: its relative includes go through the module path instead.
        string(REPLACE "#include \"../utility/" "#include \"juce_audio_plugin_client/utility/" wrapper "${wrapper}")
        qrw_write_mended_file("${folder}" "${wrapper_path}" "${wrapper}")
        file(COPY_FILE "${JUCE_MODULES_DIR}/${outer_path}" "${folder}/${outer_path}" ONLY_IF_DIFFERENT)

        get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
        list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_VST3\\.cpp$" "${folder}/${outer_path}")
        set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")
    endif()
endfunction()

# LV2: three faults of the client.
#
# 1. Its manifest gives the steps of a choice parameter normalised values (0, 0.5, 1) while its
#    range is in plain values (0 ... 2), so an LV2 host that picks "Warm" sends 0.5 and gets
#    "Clean". The mend writes each step's plain value.
#
# 2. It declares the ports of a bus that is off by default (the side-chain key) optional, but
#    copies every input port on every run: a host that leaves an optional port unconnected, as it
#    may, makes it read a null pointer. The mend takes an unconnected input port for silence.
#
# 3. It puts the ports of the side-chain key in their own port group, but does not mark them
#    lv2:isSideChain, which is what LV2 hosts read to offer an input for side-chain routing: the
#    key shows up as plain extra inputs. The mend marks the ports of every input bus after the
#    main one (this plug-in's only such bus is the key).
#
# 4. Its description does not validate against the LV2 vocabularies (lv2_validate), nor say what
#    the plug-in is: the plug-in is given doap:maintainer and doap:release without being a
#    doap:Project; its author's address is the manufacturer's e-mail, which is empty here, so the
#    entry is <>, the description file itself; its only class is lv2:Plugin, so hosts that file
#    plug-ins by class cannot put it under dynamics; the UI lists ui:noUserResize, a feature that
#    says the UI cannot be resized, as extension data (and the editor is resizable), and
#    opts:interface, which is extension data, as an optional feature; the manifest's preset stores
#    its program under a property that is defined nowhere. The mend types the plug-in as
#    lv2:CompressorPlugin and moves its maker and release to a doap:Project of its own, which the
#    plug-in names as its lv2:project (typed a project itself, the plug-in would be filed under
#    the project's class by hosts that know it), without an address; it drops the two misfiled
#    entries and defines the property.
#    The parameters' lv2:portProperty lv2:enumeration and lv2:toggled stay: the LV2
#    vocabularies give parameters no other way to say that their scale points are all their
#    values or that they are toggles, and hosts read them there (JUCE's LV2 host shows "Warm"
#    and "On" only because of them).
#
# The wrapper reaches the client through a relative include, so both files are copied and the
# wrapper source of the LV2 target is replaced by the copy.
function(qrw_mend_lv2_client)
    set(folder "${CMAKE_BINARY_DIR}/juce-mends/lv2")
    set(client_path "juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")

    qrw_read_juce_file(client "${client_path}")
    qrw_apply_juce_mend(client steps_mended "LV2 choice steps written as normalised values"
        [[rdf:value " << value << " ;\n"]]
        [[rdf:value " << (dynamic_cast<const RangedAudioParameter*> (&param) != nullptr ? dynamic_cast<const RangedAudioParameter*> (&param)->convertFrom0to1 (value) : value) << " ;\n"]])
    qrw_apply_juce_mend(client ports_mended "LV2 optional input ports read while unconnected"
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());"
        "        {
            // An optional port that the host left unconnected is silence.
            if (const auto* connected = ports.getBufferForAudioInput (i))
                audio.copyFrom (i, 0, connected, audio.getNumSamples());
            else
                audio.clear (i, 0, audio.getNumSamples());
        }")
    qrw_apply_juce_mend(client sidechain_mended "LV2 key input ports not marked as a side-chain"
        [[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";
]]
        [[                        if (optionalBus)
                            os << "\t\tlv2:portProperty lv2:connectionOptional ;\n";

                        // Hosts offer an input for side-chain routing only when its ports say so.
                        if (isInput && busIndex > 0)
                            os << "\t\tlv2:portProperty lv2:isSideChain ;\n";
]])

    qrw_apply_juce_mend(client description_mended "LV2 description that does not validate or classify"
        [[              "lv2:Plugin"
             #endif]]
        [[              "lv2:CompressorPlugin"
             #endif]]
        [[              "\tdoap:maintainer [\n"
              "\t\ta foaf:Person ;\n"
              "\t\tfoaf:name \"" JucePlugin_Manufacturer "\" ;\n"
              "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"
              "\t] ;\n"
              "\tdoap:release [\n"
              "\t\ta doap:Version ;\n"
              "\t\tdoap:revision \"" JucePlugin_VersionString "\" ;\n"
              "\t] ;\n"]]
        [[              "\tlv2:project <" JucePlugin_LV2URI "#project> ;\n"]]
        [[              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array
]]
        [[]]
        [[              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"]]
        [[              "\t\t" << resizeFeatureString << " ,\n"]]
        [[        os << "<" JucePlugin_LV2URI ">\n";]]
        [[        // The property under which the manifest's presets store their program.
        os << "<" << JucePluginLV2UriProgram << ">\n"
              "\ta rdf:Property ;\n"
              "\trdfs:label \"Program\" ;\n"
              "\trdfs:range xsd:int .\n\n";

        // The project the plug-in belongs to: its maker and this release.
        os << "<" JucePlugin_LV2URI "#project>\n"
              "\ta doap:Project ;\n"
              "\tdoap:name \"" JucePlugin_Name "\" ;\n"
              "\tdoap:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
              "\tdoap:maintainer [\n"
              "\t\ta foaf:Person ;\n"
              "\t\tfoaf:name \"" JucePlugin_Manufacturer "\" ;\n"
              "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
              "\t] ;\n"
              "\tdoap:release [\n"
              "\t\ta doap:Version ;\n"
              "\t\tdoap:revision \"" JucePlugin_VersionString "\" ;\n"
              "\t] .\n\n";

        os << "<" JucePlugin_LV2URI ">\n";]])

    if(NOT steps_mended AND NOT ports_mended AND NOT sidechain_mended AND NOT description_mended)
        return()
    endif()

    qrw_write_mended_file("${folder}" "${client_path}" "${client}")

    set(wrapper_path "juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    set(wrapper "${folder}/${wrapper_path}")
    file(COPY_FILE "${JUCE_MODULES_DIR}/${wrapper_path}" "${wrapper}" ONLY_IF_DIFFERENT)

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/juce_audio_plugin_client_LV2\\.cpp$" "${wrapper}")
    set_target_properties(juce_audio_plugin_client_LV2 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
