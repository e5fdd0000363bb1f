// Raw files on DOS (platform/records/raw.h): the handles of the run's files
// (runfiles.h), each read and write at an offset a seek and a transfer.
#include <stdint.h>

#include "platform/dos/blocks.h"
#include "platform/dos/services.h"
#include "platform/dos/runfiles.h"
#include "platform/os.h"
#include "platform/records/raw.h"

static uint16_t Handle(int id)
{
	return RunFileAt(id).handle;
}

RawFailure RawOpen(const Text& path, bool create, FileCode file, int* id)
{
	uint16_t h;
	return {OpenRunFile(path, create, false, nullptr, file, &h, id), create ? kOpCreate : kOpOpen};
}

DosCode RawSize(int id, FileOff* size)
{
	return DosSize(Handle(id), size);
}

// DOS moves at most 64 KB less a byte at a time; the data segment holds
// less.
DosCode RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got)
{
	*got = 0;
	while (n > 0) {
		uint16_t ask = static_cast<uint16_t>(n < 0x8000 ? n : 0x8000);
		uint16_t done;
		if (DosCode e = DosReadAt(Handle(id), off, DataSeg(), Near(buf), ask, &done))
			return e;
		*got += done;
		off += done;
		buf += done;
		n -= done;
		if (done < ask)
			break;
	}
	return kDosOk;
}

DosCode RawReadBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* got)
{
	uint16_t done;
	DosCode e = DosReadAt(Handle(id), off, StageForRead(s), 0, static_cast<uint16_t>(n), &done);
	StoreRead(s, done);
	*got = done;
	return e;
}

DosCode RawWriteBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* put)
{
	uint16_t done;
	DosCode e = DosWriteAt(Handle(id), off, StageForWrite(s, n), 0, static_cast<uint16_t>(n), &done);
	*put = done;
	return e;
}

DosCode RawClose(int id)
{
	return DosClose(Handle(id));
}

DosCode RawDelete(int id)
{
	return DosDelete(RunFileAt(id).name);
}
