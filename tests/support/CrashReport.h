#pragma once

// A test program that dies of a signal says so in its own output, which CTest
// keeps: the signal, the case that was running, who sent it when another
// process did (a SIGTERM from outside), the crashing thread's frames and,
// where gdb is installed, every thread's stack. The test programs' main
// installs it before any case runs; it costs nothing until a signal arrives
// but a thread that looks once a second whether the running case has run
// longer than one case may (420 s, TAVORIN_CASE_BOUND_S; 0 for no bound):
// such a case is named and the program ends of SIGABRT with that report,
// gdb's stacks included, before a shard's own limit of 600 s kills it
// unheard.
//
// A handler the sanitizers already installed (ASan's SIGSEGV) is left in
// place: their own report is the better one.

namespace Velkaro::Testing
{

// Installs the handlers of the fatal signals and the listener that records
// the running case. Call once, after the test framework was initialised.
void InstallCrashReport();

// Whether a report also attaches gdb for every thread's stack (on unless
// TAVORIN_CRASH_GDB=0; never where gdb is not installed). gdb is given 120 s
// (TAVORIN_CRASH_GDB_WAIT_MS) and then let go, even when it holds the
// program stopped.
void UseDebuggerInCrashReport(bool use);

} // namespace Velkaro::Testing
