#pragma once

namespace cp::test
{

/** Gives a window the X input focus as the window system does when a user or a host passes it
    on (XSetInputFocus on its own connection): nothing inside the application is told directly,
    it learns of it from the focus event. */
void giveWindowInputFocus (void* nativeWindowHandle);

} // namespace cp::test
