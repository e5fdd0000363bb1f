#include "platform/posix/path.h"

#include <new>

#include "platform/posix/dospath.h"

std::string Resolve(const Text& dos, Where where)
{
	if (dos.cut)
		Fatal(kDosPathNotFound, where);
	std::string path;
	try {
		if (!ResolveDosPath(std::string(dos.c, dos.len), &path))
			Fatal(kDosPathNotFound, where);
	} catch (const std::bad_alloc&) {
		Fatal(kDosNoMemory, where);
	}
	return path;
}
