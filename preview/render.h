// Rendering a bulletin as the board's callers see it.
//
// The board's codes: "@CLS@" clears the screen; "@X" and two hex digits
// set the background (first digit) and the foreground (second) from the
// sixteen-colour text palette. Everything else is text, shown as it
// stands; a code that is unknown or cut off is text too, never dropped.
// CR LF ends a line.
#pragma once

#include <string>

// The bulletin for a terminal, with ANSI escape sequences. Bytes above 127
// become their code page 437 characters in UTF-8, or with raw pass through
// as they stand, for a terminal that shows code page 437 itself.
std::string RenderAnsi(const std::string& bulletin, bool raw);

// A self-contained HTML page of the same screen: 80 columns, monospace,
// the same palette, bytes above 127 taken as code page 437.
std::string RenderHtml(const std::string& bulletin);
