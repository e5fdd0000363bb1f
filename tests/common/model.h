// What the program writes, worked out here independently of it: the
// bulletin's rows and frame from a model of the counting and the ranking,
// the stop's line, the console after its banner; and the configuration
// file it reads, laid out from the offsets written out here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A name as its bulletin cell shows it: each byte below 32, byte 127 and
// every "@" as "?", every other byte as it is.
std::string ShownName(const std::string& name);

// A ranking row built independently of the program, with printf; a null
// name is an absent rank.
std::string Row(unsigned i, const char* a, unsigned ca, const char* b, unsigned cb);

// A whole bulletin around the ten ranking rows given: the frame, the art
// and the signature, written out here byte for byte.
std::string BulletinText(const std::vector<std::string>& rows);

// The ten ranking rows that the bulletin of log (its whole records) must
// hold, worked out with a map and a stable sort.
std::vector<std::string> ModelRows(const std::string& log);

// A node configuration file of size bytes whose data directory is datadir,
// made here with the layout's offsets written out (the length at 723, the
// text from 724), so that a wrong offset in the program is caught rather
// than shared. The host's own bytes around it are neither zero nor text.
std::string ConfigFixture(const std::string& datadir, size_t size);

// The runtime error line for code at file:op, written out here with printf.
std::string StopLine(int code, unsigned file, unsigned op);

// The console after its five banner lines, whatever they hold.
std::string AfterBanner(const std::string& console);

// The console of a run that stopped, after the banner: what it showed
// before the stop (a phase line that the stop cut off among it), then the
// stop's line on a line of its own: "*** ", the file's words, a blank and
// its path where it has one, ": ", the cause in words, CR LF.
std::string Stopped(const std::string& before, const std::string& file, const std::string& path,
	const std::string& cause);

// The words by which a stop's line names the file of a location's first
// half, 1 to 9 ("download log"), written out here.
std::string FileWordsOf(unsigned file);

// The parts of the stop's line that ends console, as Stopped makes it: the
// file's words, its path and the cause; false where the last line is no
// stop's line.
struct StopParts {
	std::string file, path, cause;
};
bool TakeStop(const std::string& console, StopParts* parts);
