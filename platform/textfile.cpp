/*
 * Gathers text in t.buf and hands it to the descriptor in large pieces, the last of them at
 * CloseText; console text skips the buffer and goes straight out.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/create.h"
#include "platform/sysio.h"

static constexpr size_t kTextBuffer = 16 * 1024;

void CreateText(TextFile& t, const std::string& dos, uint16_t tag)
{
	t.path = Resolve(dos, {tag, kOpCreate});
	t.fd = CreateOutputFile(t.path, {tag, kOpCreate});
	t.tag = tag;
	t.owned = true;
	t.buf.clear();
}

void AttachStdout(TextFile& t)
{
	t.fd = STDOUT_FILENO;
	t.tag = kStdoutFile;
	t.owned = false;
	t.path.clear();
	t.buf.clear();
}

void FlushText(TextFile& t)
{
	if (t.buf.empty())
		return;
	WriteFully(t.fd, t.buf.data(), t.buf.size(), -1, {t.tag, kOpWrite}, t.path);
	t.buf.clear();
}

void WriteText(TextFile& t, const std::string& s)
{
	t.buf += s;
	// Tested after the append, so a piece may exceed kTextBuffer: 16380 bytes held and 10 added go
	// out as one write of 16390.
	if (t.buf.size() >= kTextBuffer)
		FlushText(t);
}

void CloseText(TextFile& t)
{
	FlushText(t);
	if (t.owned)
		CloseFully(t.fd, {t.tag, kOpClose}, t.path);
	// Standard output loses its descriptor here too, though it stays open.
	t.fd = -1;
}

void ConsoleWrite(const std::string& s)
{
	WriteFully(STDERR_FILENO, s.data(), s.size(), -1, {kConsoleFile, kOpWrite},
	    std::string());
}

void ConsoleLine(const std::string& s)
{
	ConsoleWrite(s + "\r\n");
}
