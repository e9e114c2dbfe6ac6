#pragma once

namespace kd::os {

// Ends the program in an orderly way on SIGTERM (a workstation's shutdown) and SIGINT (Ctrl-C
// at a terminal): the event loop takes it and calls QCoreApplication::exit(0), so the windows
// close and the databases are detached as on any other way out.
// The Firebird client library puts its own handlers on both signals at the first attach of a
// process: they shut its engine down and leave the process running on dead connections. Call
// this after that attach, so that these handlers take their place (the library does not put
// its own back). A second signal of the same kind ends the process at once (the default
// action), should the orderly way hang.
void quitOnTerminationSignals();

// Whether such a signal was taken: exit() ends only the event loops running then, so a start
// that takes one inside a dialog must not go on into the main loop.
bool terminationSignalTaken();

} // namespace kd::os
