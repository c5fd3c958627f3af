#pragma once
// The terminal front end's entry: `numoria replace|list|undo ...` under a
// QCoreApplication only, with no display.
//
// Exit status: 0 when the command did what was asked (also when nothing
// matched, and when 中断 (q) ended a confirmation); 1 on a failure, with
// the summary of what was done so far, then on standard error the line the
// window writes there (DiagnosticLine), and when a signal (Ctrl+C, SIGTERM,
// SIGHUP) stopped the run, with "numoria: 中断しました" after the summary
// of what was done; 2 on a usage error.

namespace term {

// Whether the command line names a terminal subcommand first.
bool IsTerminalCommand(int argc, char** argv);

// Runs it; returns the exit status.
int RunTerminalCommand(int argc, char** argv);

}  // namespace term
