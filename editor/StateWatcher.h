#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace cp
{

/** Watches the processor's state tree for the editor, on whichever thread changes it.

    Hosts change and restore the state on threads of their own. From there the watcher only
    records what happened, and the message thread hears of it later; a change made on the message
    thread is told at once where it may be. A parameter's value reaches the tree from the parameter
    tree's own timer, under its own lock: that change is told later too, so that the state lock is
    never taken inside that one. A restored state replaces the whole tree without reporting any
    property change; that is told, later and outside the restore, as a replacement. */
class StateWatcher final : private juce::ValueTree::Listener,
                           private juce::AsyncUpdater
{
public:
    /** `stateLock` is held around every read or change of `parameters.state` off the audio thread. */
    StateWatcher (juce::AudioProcessorValueTreeState& parameters, juce::CriticalSection& stateLock);
    ~StateWatcher() override;

    /** Something in the state has changed: on the message thread. */
    std::function<void()> onChange;

    /** A restored state has replaced the tree: on the message thread, after onChange. */
    std::function<void()> onReplace;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void handleAsyncUpdate() override;

    void changed (bool replaced, bool mayTellAtOnce);
    void tellChange();

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection& lock;

    /** Set on any thread, taken on the message thread. */
    std::atomic<bool> changePending { false };
    std::atomic<bool> replacementPending { false };
};

} // namespace cp
