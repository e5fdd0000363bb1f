#include "tally/kernels.h"

Finder ChosenFinder()
{
	return FindNameScalar;
}

Passer ChosenPasser()
{
	return PassRunScalar;
}
