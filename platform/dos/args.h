// The command line and environment, taken from the PSP.
#pragma once

// Copies the command tail out of the PSP.
void StartArgs();
