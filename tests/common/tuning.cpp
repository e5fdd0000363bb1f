// The one reset of every knob (run/tuning.h), for the Linux tests.
#include "run/tuning.h"

void ResetTuning()
{
	UseKeyHash(HashKey);
	FirstIndexSlots(0);
	UseFinder(nullptr);
	DefaultCacheShape();
	DefaultIndexSlots();
	SetNearIndexSlots(0);
	DefaultWorkBytes();
	ForgetWorkSize();
}
