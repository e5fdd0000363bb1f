// Rendering a bulletin as the board's callers see it.
//
// The board's codes: "@CLS@" clears the screen; "@X" and two hex digits
// set the background (first digit) and the foreground (second) from the
// sixteen-colour text palette. Everything else is text; a code that is
// unknown or cut off is text too, never dropped. CR LF ends a line, and so
// does an LF on its own.
#pragma once

#include <string>

// The bulletin for a terminal, with ANSI escape sequences for the codes and
// no other control than CR and LF: each byte of text becomes its code page
// 437 character in UTF-8, the control bytes and DEL their pictures, a tab
// spaces to the next stop of eight columns, and a CR on its own stays a CR.
// With raw, the text's bytes pass through as they stand, controls and all,
// for a terminal that shows code page 437 itself.
std::string RenderAnsi(const std::string& bulletin, bool raw);

// A self-contained HTML page of the same screen: 80 columns, monospace,
// the same palette, the text's bytes taken as code page 437 as on the
// terminal, and a CR on its own shown as its picture.
std::string RenderHtml(const std::string& bulletin);
