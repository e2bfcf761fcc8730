#pragma once

namespace sk::render {

// In the leak-checked build (make sanitize): keeps every shared library that
// is loaded now in the process until it exits. The leak report runs at exit,
// after SDL has closed the GL and audio drivers it opened; memory those drivers
// keep for the whole process would then show up as leaks from frames with no
// library name, indistinguishable from a leak of ours. Kept loaded, their
// allocations stay reachable from their own globals and the report stays
// about the game. Does nothing in other builds.
void KeepSystemLibrariesLoaded();

}  // namespace sk::render
