// The translation unit that the layer libraries' shared precompiled JUCE headers are made with
// (qrw_juce_headers in the top CMakeLists.txt): the headers come in through the precompiled
// header itself, so there is nothing else here.
