// The run, from banner to exit status.
#pragma once

// Runs the program on argv; never returns.
[[noreturn]] void Run(int argc, char** argv);
