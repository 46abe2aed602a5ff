/*
 * Lays out the kit's widgets on one board in fixed states and saves a PNG for each of them and one
 * of the whole board. The board's constructor puts a value into a widget's own processor or
 * fields, places the widget and passes it to show, which pairs it with a title and a file name.
 * The test then walks that list, cuts each widget's area out of a snapshot of the board and writes
 * it to the gallery directory. It compares nothing with reference pictures: a test fails when the
 * directory cannot be made, a widget's picture is one flat colour, or a file cannot be written.
 */
#include "TestProcessor.h"
#include "UiTestSupport.h"
#include "ui/LevelBar.h"
#include "ui/CornerGrip.h"
#include "ui/Fonts.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"
#include "ui/PresetDisplay.h"
#include "ui/Switch.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#ifndef QRW_UI_GALLERY_DIR
 #error "QRW_UI_GALLERY_DIR must name the directory that receives the gallery images"
#endif

namespace qrwui
{
namespace
{

/** The bottom-right corner of a window, with its screw and the grip that resizes it. */
struct WindowCorner : public juce::Component
{
    WindowCorner()
    {
        setOpaque (true);
        addAndMakeVisible (grip);
    }

    // A strip is cut from the bottom first and a square from that strip's right end, so the grip
    // stays flush with the corner at any size.
    void resized() override
    {
        grip.setBounds (getLocalBounds().removeFromBottom (CornerGrip::designSize).removeFromRight (CornerGrip::designSize));
    }

    // The background is drawn for a rectangle that starts 200 px left of and above this component.
    // At 120 x 60 its right and bottom edges still match, so one screw shows at (106, 46), while
    // the other three fall outside the component and are clipped away.
    void paint (juce::Graphics& g) override
    {
        // A window's panel, its corner here: the screw sits 14 px in from the corner.
        drawBackground (g, getLocalBounds().toFloat().withTrimmedLeft (-200.0f).withTrimmedTop (-200.0f));
    }

    CornerGrip grip { *this, nullptr };
};

/** Every widget of the kit in its interesting states on a brushed panel, drawn through the
    kit's look-and-feel as in the editor. Each widget has its own parameter tree, so knobs and
    switches can show different values at the same time. */
struct GalleryBoard : public juce::Component
{
    // Points to a widget without owning it. The pointers stay valid because the board's arrays
    // have a fixed size and the widgets are not replaced after the constructor.
    struct Exhibit
    {
        juce::Component* widget;
        const char* title;
        const char* fileName;
    };

    GalleryBoard()
    {
        const std::array<float, 3> knobValues { -48.0f, -24.0f, 0.0f };
        const std::array<const char*, 3> knobNames { "knob-min", "knob-centre", "knob-max" };
        const std::array<const char*, 3> knobTitles { "knob: min", "knob: centre", "knob: max" };

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            // The parameter is set before the knob is built, so the knob starts at this value and
            // needs no later look at it.
            processors[i].set ("level", knobValues[i]);
            knobs[i] = std::make_unique<Knob> (processors[i].apvts, "level", "Threshold", Palette::pointer);
            // A step of 126 px for knobs of 112 px leaves 14 px between them: they start at x =
            // 30, 156 and 282.
            knobs[i]->setBounds (30 + 126 * (int) i, 40, 112, 176);
            show (*knobs[i], knobTitles[i], knobNames[i]);
        }

        const std::array<const char*, 3> selectorNames { "switch-clean", "switch-warm", "switch-tape" };
        const std::array<const char*, 3> selectorTitles { "selector: CLEAN", "selector: WARM", "selector: TAPE" };

        for (size_t i = 0; i < selectors.size(); ++i)
        {
            // The eight processors are shared out by offset: 0 to 2 for the knobs, 3 to 5 for the
            // selectors, 6 and 7 for the toggles. Another widget with a parameter needs a larger
            // array and an index of its own.
            auto& processor = processors[3 + i];
            // The choice is set by its index, so 0, 1 and 2 select CLEAN, WARM and TAPE in the
            // order of the names given below.
            processor.set ("colour", (float) i);
            selectors[i] = std::make_unique<Switch> (processor.apvts, "colour", juce::StringArray { "CLEAN", "WARM", "TAPE" }, "Colour");
            selectors[i]->setBounds (430, 40 + 66 * (int) i, 302, 46);
            show (*selectors[i], selectorTitles[i], selectorNames[i]);
        }

        for (size_t i = 0; i < toggles.size(); ++i)
        {
            auto& processor = processors[6 + i];
            processor.set ("auto", i == 0 ? 1.0f : 0.0f);
            toggles[i] = std::make_unique<Switch> (processor.apvts, "auto", juce::StringArray { "AUTO GAIN" }, "Make-up");
            toggles[i]->setBounds (760, 40 + 66 * (int) i, 150, 46);
            show (*toggles[i], i == 0 ? "toggle: on" : "toggle: off", i == 0 ? "toggle-on" : "toggle-off");
        }

        const std::array<float, 3> barLevels { -120.0f, -20.0f, 0.0f };
        // The middle bar has its peak 14 dB above its level, so the peak marker stands apart from
        // the lit column; in the other two, level and peak are equal.
        const std::array<float, 3> barPeaks { -120.0f, -6.0f, 0.0f };
        const std::array<const char*, 3> barCaptions { "IN", "IN", "OUT" };
        const std::array<const char*, 3> barTitles { "-120", "-20/pk-6", "0" };
        const std::array<const char*, 3> barNames { "levelbar-silent", "levelbar-minus20-peak", "levelbar-full" };

        for (size_t i = 0; i < bars.size(); ++i)
        {
            bars[i].caption = barCaptions[i];
            bars[i].levelDb = barLevels[i];
            bars[i].peakDb = barPeaks[i];
            bars[i].setBounds (940 + 56 * (int) i, 40, 26, 170);
            show (bars[i], barTitles[i], barNames[i]);
        }

        presets[0].presetName = "Vocal Smooth";
        presets[1].presetName = "Mix bus: gentle glue for the whole mix, slow and wide";

        for (size_t i = 0; i < presets.size(); ++i)
        {
            presets[i].setBounds (30 + 340 * (int) i, 264, 300, 30);
            show (presets[i], i == 0 ? "preset display: short name" : "preset display: over-long name",
                  i == 0 ? "preset-short" : "preset-long");
        }

        // The last two values lie outside the meter's scale of -20 to 0, so the pictures show
        // where the needle goes on either side of it.
        const std::array<float, 4> needles { 0.0f, -6.0f, -26.0f, 3.0f };
        const std::array<const char*, 4> meterTitles { "needle: at rest (0)", "needle: -6", "needle: below scale (-26)",
                                                       "needle: above scale (+3)" };
        const std::array<const char*, 4> meterNames { "meter-rest", "meter-minus6", "meter-below-scale", "meter-above-scale" };

        for (size_t i = 0; i < meters.size(); ++i)
        {
            meters[i] = std::make_unique<VuMeter> ("GAIN REDUCTION", -20.0f, 0.0f,
                                                   std::vector<float> { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }, true);
            meters[i]->needleDb = needles[i];
            meters[i]->setBounds (30 + 254 * (int) i, 334, 236, 170);
            show (*meters[i], meterTitles[i], meterNames[i]);
        }

        gripCorner.setBounds (760, 244, 120, 60);
        show (gripCorner, "corner grip", "corner-grip");

        // Leaves a margin around the outermost widgets: the last bar ends at x = 1078 and the
        // meters end at y = 504.
        setSize (1100, 524);
        // Set once on the board, since a component without a look of its own takes its parent's.
        setLookAndFeel (&look);
        test::dispatchPendingMessages(); // let the switches settle on their parameters
    }

    // The look must be detached while it still exists, because a component may not refer to a
    // look-and-feel that has been destroyed.
    ~GalleryBoard() override { setLookAndFeel (nullptr); }

    // Both adds the widget as a visible child and lists it. A widget added without this call would
    // be drawn on the board but get no title and no picture of its own.
    void show (juce::Component& widget, const char* title, const char* fileName)
    {
        addAndMakeVisible (widget);
        exhibits.push_back ({ &widget, title, fileName });
    }

    /** The widget with its title above it and a margin around both. */
    juce::Rectangle<int> areaOf (const Exhibit& exhibit) const
    {
        const auto widget = exhibit.widget->getBounds();
        // The title needs 18 px above the widget and at least 52 px of width. A bar at (940, 40)
        // of 26 x 170 first becomes (927, 22) of 52 x 188, then (919, 14) of 68 x 204 with the
        // margin. The intersection keeps the area inside the board.
        return widget.withTop (widget.getY() - 18).withSizeKeepingCentre (juce::jmax (widget.getWidth(), 52), widget.getHeight() + 18)
                     .expanded (8).getIntersection (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        drawBackground (g, getLocalBounds().toFloat());

        g.setColour (Palette::textDim);
        g.setFont (monospacedFont (10.0f, juce::Font::plain));

        for (const auto& exhibit : exhibits)
        {
            const auto widget = exhibit.widget->getBounds();
            // The title's box is 14 px high and starts 16 px above the widget, which leaves a gap
            // of 2 px and fits in the 18 px that areaOf reserves.
            g.drawText (exhibit.title, widget.withY (widget.getY() - 16).withHeight (14).withSizeKeepingCentre (juce::jmax (widget.getWidth(), 52), 14),
                        juce::Justification::centred, true);
        }
    }

    Look look; // declared first: it outlives every widget below
    std::array<test::TestProcessor, 8> processors;
    std::array<std::unique_ptr<Knob>, 3> knobs;
    std::array<std::unique_ptr<Switch>, 3> selectors;
    std::array<std::unique_ptr<Switch>, 2> toggles;
    std::array<qrwui::LevelBar, 3> bars;
    std::array<PresetDisplay, 2> presets;
    std::array<std::unique_ptr<VuMeter>, 4> meters;
    WindowCorner gripCorner;
    // Filled in the order of the show calls, which is also the order in which the pictures are
    // written.
    std::vector<Exhibit> exhibits;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A file output stream appends to a file that exists, so an old picture has to go first or the
    // new data would follow it.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Compares each pixel with the top-left one and stops at the first that differs. An image without
// pixels counts as uniform.
bool isUniform (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (0, 0))
                return false;

    return true;
}

TEST (Gallery, RendersEveryWidgetStateToPng)
{
    const juce::File directory (QRW_UI_GALLERY_DIR);
    // An existing directory counts as success. The test stops here on failure, as no picture could
    // be written.
    ASSERT_TRUE (directory.createDirectory());

    GalleryBoard board;

    for (const auto& exhibit : board.exhibits)
    {
        const auto image = board.createComponentSnapshot (board.areaOf (exhibit), true, 1.0f);
        // A failed check names its picture and lets the loop go on, so one bad widget does not
        // hide the others.
        EXPECT_FALSE (isUniform (image)) << exhibit.fileName;
        EXPECT_TRUE (writePng (image, directory.getChildFile (juce::String (exhibit.fileName) + ".png"))) << exhibit.fileName;
    }

    const auto whole = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (writePng (whole, directory.getChildFile ("widget-gallery.png")));
}

} // namespace
} // namespace qrwui
