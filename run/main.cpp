#include "run/run.h"

int main(int argc, char** argv)
{
	Run(argc, argv);
}
