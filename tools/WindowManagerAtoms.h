#pragma once

namespace cp::tools
{

/** An X server without a window manager (Xvfb, as on a build machine) lacks the atoms that a
    window manager would have created, such as WM_PROTOCOLS, and JUCE names them in requests when
    it opens a window: the server refuses such a request and Xlib ends the process. This interns
    them on the display named by DISPLAY and keeps that connection open, so that the server keeps
    them. It does nothing when there is no display. */
void internWindowManagerAtoms();

} // namespace cp::tools
