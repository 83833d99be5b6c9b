// SIGINT and SIGTERM over the whole command, alike: while an export's progress bar is open the
// first one presses its cancel button (the export stops after its step and says "CANCELLED
// after"); any other, and a second one, removes every temporary file the writers have listed
// and ends the program at once with exit 1 and "CANCELLED" on stderr.
#pragma once

class ProgressBar;

namespace geolume {

// Installs the handler for both signals (start of main, before any other thread).
void installCancelSignals();

// While bar is set (not null), a first signal presses its cancel instead of ending the program.
// Main thread.
void setCancellableBar(ProgressBar* bar);

// Whether a signal has come (only a first one pressing a bar's cancel returns to the program).
bool cancelSignalSeen();

// From now on both signals are ignored: what the command has finished and is about to report
// stays so (a signal this late comes after the work). Returns whether a signal had come before.
bool holdCancelSignals();

// For tests of the signal handling, which must hit a moment of the command: with the environment
// variable GEOLUME_TEST_HOLD=POINT[:N] the program writes "geolume: holding at POINT" to stderr
// when it reaches POINT and waits there until N signals (default 1) have come, or 30 s. Points:
// "start" (the handler is installed), each export step's progress caption ("colour", "terrain
// masks", ...) and "manifest" (its temporary file exists). Without the variable, nothing.
void holdForTestAt(const char* point);

}  // namespace geolume
