/*
 * Turns changes of the state tree, made on whichever thread, into callbacks on the message thread.
 * The listener methods raise atomic flags through changed(), and tellChange() or
 * handleAsyncUpdate() takes them down again, so several changes made before the update runs are
 * told as one.
 */
#include "editor/StateWatcher.h"

namespace cp
{

StateWatcher::StateWatcher (juce::AudioProcessorValueTreeState& parametersToWatch, juce::CriticalSection& stateLock)
    : parameters (parametersToWatch), lock (stateLock)
{
    const juce::ScopedLock scopedLock (lock);
    parameters.state.addListener (this);
}

StateWatcher::~StateWatcher()
{
    cancelPendingUpdate();

    const juce::ScopedLock scopedLock (lock);
    parameters.state.removeListener (this);
}

void StateWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    changed (false, ! tree.hasType ("PARAM"));
}

void StateWatcher::valueTreeRedirected (juce::ValueTree&)
{
    changed (true, true);
}

void StateWatcher::changed (bool replaced, bool mayTellAtOnce)
{
    changePending = true;

    if (replaced)
        replacementPending = true;

    if (mayTellAtOnce && juce::MessageManager::existsAndIsCurrentThread())
        tellChange();

    // After an immediate tellChange() only a waiting replacement still needs the update.
    if (replacementPending || changePending)
        triggerAsyncUpdate();
}

void StateWatcher::tellChange()
{
    // The flag is taken before the callback, so a change made inside onChange is recorded anew.
    if (changePending.exchange (false) && onChange != nullptr)
        onChange();
}

void StateWatcher::handleAsyncUpdate()
{
    tellChange();

    if (replacementPending.exchange (false) && onReplace != nullptr)
        onReplace();
}

} // namespace cp
