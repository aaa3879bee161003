// Interrupts: Ctrl-C, and what else asks the program to end (SIGTERM and a
// closed terminal's SIGHUP on POSIX; Ctrl-Break and the console's closing
// on Windows). interrupts_posix.cpp and interrupts_windows.cpp.
#pragma once

namespace vorlent {

// `signal` is the POSIX number (SIGINT, ...).
using InterruptHandler = void (*)(int signal);
// Installs `handler` for every interrupt not ignored when the program
// started (nohup keeps its SIGHUP ignored), and makes a reader that went
// away or a file-size limit a failed write rather than the end of the
// program. Once, first thing in main.
void InstallInterruptHandling(InterruptHandler handler);
// Swaps the handler the interrupts call (the bench stops its run for a
// while); returns the one before. Safe against a concurrent interrupt.
InterruptHandler SetInterruptHandler(InterruptHandler handler);
// "SIGINT", "Ctrl-C", ...: what `signal` is called here.
const char* InterruptName(int signal);
// Ends the program the way `signal` would have, from its handler, so that
// a caller sees it interrupted (a shell loop stops on Ctrl-C).
void EndByInterrupt(int signal);
// Writes `text` to standard error from an interrupt's handler: no stdio,
// no allocation, async-signal-safe.
void WriteFromHandler(const char* text);

}  // namespace vorlent
