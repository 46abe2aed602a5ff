#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The grip in a window's bottom-right corner: three ridges engraved into the panel, like the
    rules of the editor's header. Dragging it resizes the window through the window's
    constrainer, so the limits and the aspect ratio hold while dragging. */
class CornerGrip : public juce::ResizableCornerComponent
{
public:
    CornerGrip (juce::Component& windowToResize, juce::ComponentBoundsConstrainer* windowConstrainer);

    void paint (juce::Graphics& g) override;

    /** The grip's size in design units; it sits in the corner of the window's design. */
    static constexpr int designSize = 18;
};

} // namespace qrwui
