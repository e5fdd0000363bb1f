/*
 * Hands the command line to StartProcess before Run, which never returns.
 */
#include "platform/os.h"
#include "run/run.h"

int main(int argc, char** argv)
{
	StartProcess(argc, argv);
	Run();
}
