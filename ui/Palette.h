#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours shared by the widget kit and the editor. */
namespace qrwui::Palette
{

inline const juce::Colour text          { 0xffd9cfb8 }; ///< primary cream text
inline const juce::Colour textDim       { 0xff8f887a }; ///< captions, knob scales, hints
inline const juce::Colour ink           { 0xff1d1d1d }; ///< needle-meter scale, numbers and needle
inline const juce::Colour pointer       { 0xfff2eddf }; ///< knob pointers
inline const juce::Colour meterFace     { 0xfff3e4bd }; ///< needle-meter face, centre
inline const juce::Colour panelBottom   { 0xff1e2225 }; ///< panel gradient, bottom
inline const juce::Colour panelTop      { 0xff2d3236 }; ///< panel gradient, top
inline const juce::Colour red           { 0xffc8452f }; ///< red zone, top level-bar segments
inline const juce::Colour meterFaceEdge { 0xffd8c28f }; ///< needle-meter face, edge
inline const juce::Colour accent        { 0xffffb547 }; ///< amber: lit buttons, preset display, highlights

} // namespace qrwui::Palette
