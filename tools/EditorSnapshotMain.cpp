// qrw-editor-snapshot: renders the editor, as a host would show it mid-song, into a PNG file, at
// 100 % or at the size given in per cent (75 to 200), optionally with its save-preset dialog open,
// with the focus ring on a knob, or with the graph or the expert controls open.

#include "editor/Editor.h"
#include "editor/EditorScale.h"
#include "plugin/Processor.h"
#include "ui/FocusRing.h"
#include "tools/DemoSignal.h"

#include <algorithm>
#include <iostream>
#include <iterator>

namespace
{
constexpr int blockSize = 512;
constexpr auto presetIndex = 9; // "Kick: punch"

/** Plays the demo drum loop through the processor up to `seconds`, ticking the editor's meters
    at their own 30 Hz rate, so the needle and bars stand where the music has moved them. */
void playInto (cp::Processor& processor, cp::Editor& editor, double seconds)
{
    const auto demo = cp::render::makeDemoSignal();
    const auto samplesPerTick = (int) (cp::render::demoSampleRate / 30.0);
    const auto end = std::min (demo.getNumSamples(), (int) (seconds * cp::render::demoSampleRate));

    processor.prepareToPlay (cp::render::demoSampleRate, blockSize);
    juce::AudioBuffer<float> block (demo.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    int nextTick = 0;

    for (int start = 0; start + blockSize <= end; start += blockSize)
    {
        for (int c = 0; c < demo.getNumChannels(); ++c)
            block.copyFrom (c, 0, demo, c, start, blockSize);

        processor.processBlock (block, midi);

        if (start + blockSize >= nextTick)
        {
            editor.timerCallback();
            nextTick += samplesPerTick;
        }
    }
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args (argv + 1, argc - 1);
    const auto showsSaveDialog = args.contains ("--save-dialog");
    const auto showsFocus = args.contains ("--focus");
    const auto showsGraph = args.contains ("--graph");
    const auto showsExpert = args.contains ("--expert");
    args.removeString ("--save-dialog");
    args.removeString ("--focus");
    args.removeString ("--graph");
    args.removeString ("--expert");

    // --size PERCENT, --span SECONDS and any number of --set ID=VALUE, in any order, before the
    // output's name.
    auto percent = 100;
    juce::StringArray settings;
    auto spanIndex = 1; // the history's 6 s
    auto usable = args.size() % 2 == 1;

    for (int i = 0; usable && i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--size")
            percent = args[i + 1].getIntValue();
        else if (args[i] == "--set" && args[i + 1].containsChar ('='))
            settings.add (args[i + 1]);
        else if (args[i] == "--span")
            spanIndex = (int) (std::find (std::begin (cp::GraphDrawer::historySpans), std::end (cp::GraphDrawer::historySpans),
                                          args[i + 1].getDoubleValue())
                               - std::begin (cp::GraphDrawer::historySpans));
        else
            usable = false;
    }

    if (! usable || percent < 75 || percent > 200 || spanIndex >= (int) std::size (cp::GraphDrawer::historySpans))
    {
        std::cerr << "usage: qrw-editor-snapshot [--size PERCENT] [--span SECONDS] [--set ID=VALUE]... [--save-dialog] [--focus] [--graph] [--expert] OUTPUT.png\n"
                     "   (PERCENT from 75 to 200; SECONDS, the graph's history, 3, 6 or 12; ID a parameter's, as qrw-render takes it)\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[args.size() - 1]);

    cp::Processor processor;
    processor.applyPreset (presetIndex);

    for (const auto& setting : settings)
    {
        auto* parameter = processor.apvts.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));

        if (parameter == nullptr)
        {
            std::cerr << "unknown parameter in --set " << setting << "\n";
            return 2;
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
    }

    // The size a user chose, kept in the state as the editor keeps it.
    auto state = processor.apvts.state;
    cp::EditorScale::write (state, percent / 100.0);
    cp::EditorScale::writeDrawers (state, { showsGraph, showsExpert });

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    auto& editor = dynamic_cast<cp::Editor&> (*window);
    editor.getGraph().showSpan ((size_t) spanIndex);

    // Just after a snare hit: the needle is down and both bars are lit (and with the graph open,
    // the history holds the loop up to there).
    playInto (processor, editor, showsGraph ? 3.9 : 2.56);

    // The focus ring on the threshold knob, as after Tab from the keyboard.
    if (showsFocus)
        for (auto* control : editor.getFocusOrder())
            if (control->getTitle() == "Threshold")
                qrwui::setFocusRingShown (*control, true);

    // The dialog that "Save preset..." opens, with a name typed.
    if (showsSaveDialog)
    {
        editor.getPresetMenu().savePreset();
        editor.getPrompt().field.setText ("Kick - punch (room)", juce::sendNotification);
    }

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    target.deleteFile();
    juce::FileOutputStream stream (target);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "qrw-editor-snapshot: cannot write " << target.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
