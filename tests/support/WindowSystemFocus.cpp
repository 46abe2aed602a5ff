/*
 * Asks the X server over a brief separate connection to focus a window, syncing before the close;
 * without a display it does nothing.
 */
#include "tests/support/WindowSystemFocus.h"

#include <X11/Xlib.h>

namespace cp::test
{

void giveWindowInputFocus (void* nativeWindowHandle)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        XSetInputFocus (display, (Window) reinterpret_cast<unsigned long> (nativeWindowHandle), RevertToParent, CurrentTime);
        XSync (display, False);
        XCloseDisplay (display);
    }
}

} // namespace cp::test
