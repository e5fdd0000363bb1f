/*
 * Converts DOS paths to Linux ones through ResolveDosPath, with failure either returned or fatal.
 */
#include "platform/posix/path.h"

#include "platform/posix/dospath.h"

DosCode ResolvePath(const Text& dos, std::string* path)
{
	// The cut is tested first, as a shortened path could name another file.
	if (dos.cut || !ResolveDosPath(std::string(dos.c, dos.len), path))
		return kDosPathNotFound;
	return kDosOk;
}

std::string Resolve(const Text& dos, Where where)
{
	std::string path;
	if (DosCode e = ResolvePath(dos, &path))
		Fatal(e, where);
	return path;
}
