// The one reset of every knob (tests/common/tuning.h).
#include "tests/common/tuning.h"

#include "tally/index.h"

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
