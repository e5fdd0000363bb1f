// What the compiler may call on its own in a freestanding program: the
// block moves and compares, and the hooks of global constructors, whose
// destructors never run because the program ends through DOS.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* __dso_handle;

int __cxa_atexit(void (*)(void*), void*, void*)
{
	return 0;
}

void* memcpy(void* dst, const void* src, size_t n)
{
	uint8_t* d = static_cast<uint8_t*>(dst);
	const uint8_t* s = static_cast<const uint8_t*>(src);
	while (n-- > 0)
		*d++ = *s++;
	return dst;
}

void* memmove(void* dst, const void* src, size_t n)
{
	uint8_t* d = static_cast<uint8_t*>(dst);
	const uint8_t* s = static_cast<const uint8_t*>(src);
	if (d < s) {
		while (n-- > 0)
			*d++ = *s++;
	} else {
		while (n-- > 0)
			d[n] = s[n];
	}
	return dst;
}

void* memset(void* dst, int c, size_t n)
{
	uint8_t* d = static_cast<uint8_t*>(dst);
	while (n-- > 0)
		*d++ = static_cast<uint8_t>(c);
	return dst;
}

int memcmp(const void* a, const void* b, size_t n)
{
	const uint8_t* x = static_cast<const uint8_t*>(a);
	const uint8_t* y = static_cast<const uint8_t*>(b);
	for (size_t i = 0; i < n; i++)
		if (x[i] != y[i])
			return x[i] < y[i] ? -1 : 1;
	return 0;
}
}
