// The command line, kept for GetArg.
#pragma once

void KeepArgs(int argc, char** argv);
