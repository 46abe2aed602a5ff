#include "tools/WindowManagerAtoms.h"

#include <X11/Xlib.h>

namespace cp::tools
{

void internWindowManagerAtoms()
{
    static auto* const display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // The atoms that JUCE looks up without creating them.
    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS" };

    for (const auto* name : names)
        XInternAtom (display, name, False);

    // The connection stays open: when its last client leaves, an X server resets and forgets
    // every atom. It closes with the process.
}

} // namespace cp::tools
