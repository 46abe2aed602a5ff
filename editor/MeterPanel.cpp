/*
 * Moves the gain-reduction needle and the two level bars once per tick by what the audio thread
 * has published in the feed. Gain reduction is read and left in place, while the input and output
 * levels are swapped for -120, so a second reader of the same feed would take levels away from
 * this one. The result of tick tells the caller whether everything has settled.
 */
#include "editor/MeterPanel.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

namespace cp
{

const juce::String MeterPanel::hintText { "Lower the threshold until the needle\nmoves 2-6 dB on the loud parts." };

MeterPanel::MeterPanel (MeterFeed meterFeed, juce::AudioProcessorValueTreeState& parameters)
    : grMeter ("GAIN REDUCTION", -20.0f, 0.0f, { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }, true),
      controls (parameters, { Controls::Row::colour, Controls::Row::makeup }),
      feed (meterFeed)
{
    inMeter.caption = "IN";
    outMeter.caption = "OUT";

    grMeter.setTitle ("Gain reduction");
    inMeter.setTitle ("Input level");
    outMeter.setTitle ("Output level");
    // Gives the readings a value before the first tick: no reduction, and the -120 dB that stands
    // for no level in the feed.
    grMeter.reading.update (0.0f);
    inMeter.reading.update (-120.0f);
    outMeter.reading.update (-120.0f);

    for (auto* meter : std::initializer_list<juce::Component*> { &grMeter, &inMeter, &outMeter })
        addAndMakeVisible (meter);

    controls.addTo (*this);
}

void MeterPanel::layOut (juce::Rectangle<int> area)
{
    // The bars and their gaps take 26 + 6 + 26 + 8 = 66 units from the right; the needle gets the
    // width that is left.
    auto m = area.reduced (14);
    auto top = m.removeFromTop (170);
    placeChild (outMeter, top.removeFromRight (26));
    top.removeFromRight (6);
    placeChild (inMeter, top.removeFromRight (26));
    top.removeFromRight (8);
    placeChild (grMeter, top);

    m.removeFromTop (14);
    controls.layOut (*this, Controls::Row::colour, m.removeFromTop (46), 0);
    m.removeFromTop (10);
    controls.layOut (*this, Controls::Row::makeup, m.removeFromTop (46), 0);
}

juce::Rectangle<int> MeterPanel::getHintArea() const noexcept
{
    // removeFromBottom returns the strip it cuts off: in a panel 400 units high, y from 354 to
    // 384.
    return getDesignArea().withZeroOrigin().reduced (16).removeFromBottom (30);
}

void MeterPanel::paintArtwork (juce::Graphics& g)
{
    qrwui::drawPanelFrame (g, getDesignArea().withZeroOrigin());

    g.setColour (qrwui::Palette::textDim);
    g.setFont (qrwui::monospacedFont (10.0f, juce::Font::plain));
    g.drawFittedText (hintText, getHintArea(), juce::Justification::centred, 2);
}

bool MeterPanel::tick (int elapsedMs)
{
    grMeter.advance (feed.gainReductionDb.load());

    // Reading a level takes it: a level published after this is left for the next tick.
    const auto inputDb = feed.inputLevelDb.exchange (-120.0f);
    const auto outputDb = feed.outputLevelDb.exchange (-120.0f);
    inMeter.advance (inputDb);
    outMeter.advance (outputDb);

    // Only what has moved by a pixel is painted again: at rest, nothing is.
    if (grMeter.needleHasMoved())
        grMeter.repaintNeedle();

    for (auto* bar : { &inMeter, &outMeter })
        if (bar->litSegmentsChanged())
            bar->repaint();

    // What the meters tell assistive technology, a few times a second.
    msSinceReadings += elapsedMs;

    // The counter starts at the full interval, so the first tick already updates the readings.
    // Time beyond the interval is discarded: with ticks of 33 ms an update comes on every eighth,
    // after 264 ms.
    if (msSinceReadings >= readingIntervalMs)
    {
        msSinceReadings = 0;
        grMeter.reading.update (grMeter.needleDb);
        inMeter.reading.update (inMeter.levelDb);
        outMeter.reading.update (outMeter.levelDb);
    }

    // A level taken in this tick counts as activity even if both bars have already settled.
    const auto barsAtRest = inputDb <= -120.0f && outputDb <= -120.0f && inMeter.isAtRest() && outMeter.isAtRest();
    return grMeter.isAtRest() && barsAtRest;
}

} // namespace cp
