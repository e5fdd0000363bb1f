// The run, from banner to exit status.
#pragma once

// Runs the program; never returns.
[[noreturn]] void Run();
