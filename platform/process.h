// Process start and end.
#pragma once

// Readies the process for a run: a write to a closed pipe or past a file
// size limit fails instead of killing the process, so that the fatal stop
// reports it; and a closed standard input, output or error is filled with a
// descriptor that refuses writes, so that none of the run's files is ever
// opened in its place and a write to it fails.
void StartProcess();

// Ends a run that did not fail.
[[noreturn]] void ExitProcess(int status);
