/*
 * Settles the lookup on the portable form, asking nothing of the processor.
 */
#include "tally/kernels.h"

Finder ChosenFinder()
{
	return FindNameScalar;
}
