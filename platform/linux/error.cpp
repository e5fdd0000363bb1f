/*
 * Maps errno values to DOS codes in one switch; only ENOENT looks at the file system again, to see
 * whether the parent directory exists.
 */
#include "platform/linux/error.h"

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>

static bool ParentIsDir(const std::string& path)
{
	std::string dir;
	size_t slash = path.find_last_of('/');
	// "/a/LOG" checks "/a", "/LOG" checks "/", and "LOG" or an empty path checks the working
	// directory.
	if (slash == std::string::npos)
		dir = ".";
	else if (slash == 0)
		dir = "/";
	else
		dir = path.substr(0, slash);
	struct stat st;
	return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DosCode DosError(int err, const std::string& path, bool writing)
{
	switch (err) {
	case ENOENT:
		return ParentIsDir(path) ? kDosFileNotFound : kDosPathNotFound;
	case ENOTDIR:
	case ENAMETOOLONG:
	case ELOOP:
		return kDosPathNotFound;
	case EMFILE:
	case ENFILE:
		return kDosTooManyOpen;
	case EACCES:
	case EPERM:
	case EROFS:
	case EISDIR:
	case ETXTBSY:
		return kDosAccessDenied;
	case EBADF:
		return kDosBadHandle;
	case ENOMEM:
		return kDosNoMemory;
	case ESPIPE:
		return kDosSeekError;
	case EIO:
		return writing ? kDosWriteFault : kDosReadFault;
	case EPIPE:
		return kDosWriteFault;	// the reader went away
	case EEXIST:
		return kDosFileExists;
	case ENOSPC:
	case EDQUOT:
	// Past the process's file size limit, a write gets this far because StartProcess ignores
	// SIGXFSZ.
	case EFBIG:
		return kDosShortWrite;
	default:
		return kDosGeneralFailure;
	}
}
