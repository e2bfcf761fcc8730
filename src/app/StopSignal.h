#pragma once
// SIGINT and SIGTERM ask the running game to stop cleanly: the frame loop
// ends after the frame in progress and the save is written as on any other
// way out. A second signal while stopping ends the process at once.
namespace sk::game {

void InstallStopSignals();
// True once a stop was asked for.
bool StopRequested();
// The signal that asked, 0 when none did.
int StopSignal();
// Forgets a stop request (tests run several games in one process).
void ClearStopRequest();

}  // namespace sk::game
