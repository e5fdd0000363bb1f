// The bulletin: a 19-line screen for the host board, with its "@" codes,
// listing ranks 1 to 20 of the sorted tally in two columns of ten.
//
//   line 1       "@CLS@@X07" and logo row 1
//   lines 2-3    logo rows 2 and 3
//   line 4       logo row 4 and "@X03/"
//   lines 5-6    the frame's top
//   lines 7-16   ranking rows 1 to 10, ranks i and i + 10
//   lines 17-18  the frame's bottom
//   line 19      the signature
// Every line ends with CR LF, the last included.
#pragma once

#include "platform/os.h"
#include "tally/rank.h"

// Appends n as a right-aligned decimal field of width.
void AddField(Text& t, unsigned n, unsigned width);

// Appends the rank number of a row: width 2.
void AddRankLabel(Text& t, unsigned n);

// Appends the name cell of a rank: "@X07", its name, "@X03"; or 12 blanks
// for a rank past the last record. In the name each byte below 32, byte
// 127 and every "@" is written as "?": the host reads "@" as the start of
// one of its codes, and a caller's terminal acts on control bytes, while
// no DOS file name holds a "?", so the mark is never taken for a name.
// Bytes from 128 up are code page 437 letters and stay.
void AddNameCell(Text& t, const RankedEntry& e);

// Ranking row i (1 to 10) from ranks i and i + 10, without its line end.
void RankingRow(Text& t, unsigned i, const RankedEntry& left, const RankedEntry& right);

// Writes the bulletin to the file at DOS path target, or to standard
// output when target is empty, and closes it (standard output excepted).
// A file whose final name refused accepts is not written (CreateText).
void WriteBulletin(const Text& target, NameRule refused);
