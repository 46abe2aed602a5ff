// qrw-editor-cpu: what the open editor costs the host's process in CPU time.
//
// The editor is shown in a window on the X display (run it under xvfb-run on a machine without
// one), the message loop runs for a fixed time, and the process's CPU time less the audio
// thread's is reported as a percentage of one core. Each scenario runs in a process of its own:
//
//   blank      an empty window of the editor's size: the floor of the measurement
//   rest       the editor with no audio: the meters stand still
//   moving     the demo drum loop playing in real time through the "Kick: punch" preset
//   moving-200 the same with the editor at 200 %
//   graph-rest, graph-moving, graph-moving-200: the same three with the graph drawer open

#include "editor/Editor.h"
#include "editor/EditorScale.h"
#include "plugin/Processor.h"
#include "tools/DemoSignal.h"
#include "tools/RealtimePlayback.h"
#include "tools/WindowManagerAtoms.h"

#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <time.h>

namespace
{
constexpr int blockSize = 512;
constexpr auto presetIndex = 9; // "Kick: punch": the demo loop moves the needle well
constexpr int warmUpMs = 1500;

struct Scenario
{
    const char* name;
    const char* description;
    bool editor;
    bool audio;
    double scale;
    bool graph = false;
};

const Scenario scenarios[] = {
    { "blank", "blank window", false, false, 1.0 },
    { "rest", "at rest", true, false, 1.0 },
    { "moving", "meters moving", true, true, 1.0 },
    { "moving-200", "moving at 200 %", true, true, 2.0 },
    { "graph-rest", "graph open, at rest", true, false, 1.0, true },
    { "graph-moving", "graph open, moving", true, true, 1.0, true },
    { "graph-moving-200", "graph open, moving at 200 %", true, true, 2.0, true },
};

double processCpuSeconds()
{
    timespec time {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &time);
    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}

/** The window a host puts the editor in: exactly the size of what it contains, which follows the
    editor when it resizes itself or is scaled. */
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (juce::Component& contentToShow) : content (contentToShow)
    {
        setOpaque (true);
        addAndMakeVisible (content);
        fitContent();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    void childBoundsChanged (juce::Component*) override { fitContent(); }

private:
    void fitContent()
    {
        content.setTopLeftPosition (0, 0);
        const auto area = getLocalArea (&content, content.getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
    }

    juce::Component& content;
};

/** An editor shown at `scale`: through its own size when the user can resize it, otherwise
    through the host's content scale. */
void applyScale (juce::AudioProcessorEditor& editor, double scale, bool graph)
{
    if (scale == 1.0)
        return;

    if (editor.isResizable())
    {
        const auto size = cp::EditorScale::sizeFor (scale, { graph, false });
        editor.setBoundsConstrained ({ size.x, size.y });
    }
    else
    {
        editor.setScaleFactor ((float) scale);
    }
}

/** Runs one scenario in this process and prints the editor's share of a core in per cent. */
int runScenario (const Scenario& scenario, double seconds)
{
    juce::ScopedJuceInitialiser_GUI juce;

    cp::Processor processor;
    processor.applyPreset (presetIndex);
    processor.prepareToPlay (cp::render::demoSampleRate, blockSize);
    const auto demo = cp::render::makeDemoSignal();

    std::unique_ptr<juce::Component> content;

    if (scenario.editor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

        if (scenario.graph)
            if (auto* window = dynamic_cast<cp::Editor*> (editor.get()))
                window->setGraphOpen (true);

        applyScale (*editor, scenario.scale, scenario.graph);
        content = std::move (editor);
    }
    else
    {
        content = std::make_unique<juce::Component>();
        content->setSize (cp::Editor::width, cp::Editor::height);
    }

    HostWindow window (*content);
    window.addToDesktop (0);
    window.setVisible (true);

    std::optional<cp::tools::RealtimePlayback> playback;

    if (scenario.audio)
        playback.emplace (processor, demo, cp::render::demoSampleRate, blockSize);

    const auto audioCpu = [&] { return playback.has_value() ? playback->getThreadCpuSeconds() : 0.0; };

    double startCpu = 0.0, startAudioCpu = 0.0, share = 0.0;
    juce::int64 startTicks = 0;

    juce::Timer::callAfterDelay (warmUpMs, [&]
    {
        startTicks = juce::Time::getHighResolutionTicks();
        startCpu = processCpuSeconds();
        startAudioCpu = audioCpu();

        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [&]
        {
            const auto cpu = (processCpuSeconds() - startCpu) - (audioCpu() - startAudioCpu);
            const auto wall = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
            share = 100.0 * cpu / wall;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
    });

    juce::MessageManager::getInstance()->runDispatchLoop();

    playback.reset();
    window.removeFromDesktop();
    processor.editorBeingDeleted (dynamic_cast<juce::AudioProcessorEditor*> (content.get()));
    content.reset();

    std::cout << std::fixed << std::setprecision (3) << share << "\n";
    return 0;
}

const Scenario* findScenario (const juce::String& name)
{
    for (const auto& scenario : scenarios)
        if (name == scenario.name)
            return &scenario;

    return nullptr;
}

/** Runs every scenario in a child process of its own and prints the table: each share, and the
    editor's own cost, the share less the blank window's. */
int runAll (const juce::String& self, double seconds)
{
    std::cout << "editor CPU, process less the audio thread, " << seconds << " s each, % of one core\n"
              << "                      total   editor (less the blank window)\n";

    double blank = 0.0;

    for (const auto& scenario : scenarios)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { self, "--scenario", scenario.name, "--seconds", juce::String (seconds) },
                           juce::ChildProcess::wantStdOut))
        {
            std::cerr << "qrw-editor-cpu: cannot start " << self << "\n";
            return 1;
        }

        const auto output = child.readAllProcessOutput().trim();

        if (child.getExitCode() != 0 || output.isEmpty())
        {
            std::cerr << "qrw-editor-cpu: scenario " << scenario.name << " failed\n";
            return 1;
        }

        const auto share = output.getDoubleValue();

        if (! scenario.editor)
            blank = share;

        std::cout << "  " << std::left << std::setw (18) << scenario.description << std::right << std::fixed
                  << std::setprecision (2) << std::setw (7) << share << " %";

        if (scenario.editor)
            std::cout << std::setw (8) << share - blank << " %";

        std::cout << "\n";
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);
    double seconds = 10.0;
    juce::String scenarioName;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--seconds" && i + 1 < args.size())
            seconds = args[++i].getDoubleValue();
        else if (args[i] == "--scenario" && i + 1 < args.size())
            scenarioName = args[++i];
        else
        {
            std::cerr << "usage: qrw-editor-cpu [--seconds S] [--scenario blank|rest|moving|moving-200|graph-rest|graph-moving|graph-moving-200]\n"
                         "Needs an X display; without one, run it under xvfb-run -a.\n";
            return 2;
        }
    }

    if (seconds <= 0.0)
        seconds = 10.0;

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "qrw-editor-cpu: no X display (DISPLAY is not set); run it under xvfb-run -a\n";
        return 2;
    }

    cp::tools::internWindowManagerAtoms();

    if (scenarioName.isEmpty())
        return runAll (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), seconds);

    if (const auto* scenario = findScenario (scenarioName))
        return runScenario (*scenario, seconds);

    std::cerr << "qrw-editor-cpu: unknown scenario " << scenarioName << "\n";
    return 2;
}
