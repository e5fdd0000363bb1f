#include "platform/posix/path.h"

#include "platform/posix/dospath.h"

std::string Resolve(const Text& dos, Where where)
{
	if (dos.cut)
		Fatal(kDosPathNotFound, where);
	std::string path;
	if (!ResolveDosPath(std::string(dos.c, dos.len), &path))
		Fatal(kDosPathNotFound, where);
	return path;
}
