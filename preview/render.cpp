#include "preview/render.h"

#include <cstdio>
#include <vector>

#include "platform/util/cp437.h"

namespace {

// What the bulletin holds, piece by piece.
struct Piece {
	enum Kind {
		kText,
		kClear,
		kColour,
		kLineEnd,
	} kind;
	std::string text;  // kText
	int bg = 0, fg = 7;  // kColour
};

int Hex(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return -1;
}

std::vector<Piece> Parse(const std::string& b)
{
	std::vector<Piece> out;
	auto text = [&](const std::string& t) {
		if (out.empty() || out.back().kind != Piece::kText)
			out.push_back({Piece::kText, "", 0, 7});
		out.back().text += t;
	};
	for (size_t i = 0; i < b.size();) {
		if (b.compare(i, 5, "@CLS@") == 0) {
			out.push_back({Piece::kClear, "", 0, 7});
			i += 5;
		} else if (b.compare(i, 2, "@X") == 0 && i + 3 < b.size() && Hex(b[i + 2]) >= 0 &&
			   Hex(b[i + 3]) >= 0) {
			out.push_back({Piece::kColour, "", Hex(b[i + 2]), Hex(b[i + 3])});
			i += 4;
		} else if (b.compare(i, 2, "\r\n") == 0 || b[i] == '\n') {
			out.push_back({Piece::kLineEnd, "", 0, 7});
			i += b[i] == '\n' ? 1 : 2;
		} else {
			text(std::string(1, b[i]));
			i++;
		}
	}
	return out;
}

// The PC palette's order is blue-green-red; ANSI's is red-green-blue.
const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Sgr(int bg, int fg)
{
	int f = (fg < 8 ? 30 : 90) + kAnsi[fg & 7];
	int b = (bg < 8 ? 40 : 100) + kAnsi[bg & 7];
	return "\x1b[0;" + std::to_string(f) + ";" + std::to_string(b) + "m";
}

const char* const kRgb[16] = {
	"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
	"#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Code page 437's pictures for the control bytes, as a PC's text screen
// shows them when they are put there; NUL is a blank.
const char16_t kLow[32] = {
	0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
	0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
	0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

void Utf8(std::string& out, unsigned c)
{
	if (c < 0x80) {
		out += static_cast<char>(c);
	} else if (c < 0x800) {
		out += static_cast<char>(0xC0 | (c >> 6));
		out += static_cast<char>(0x80 | (c & 0x3F));
	} else {
		out += static_cast<char>(0xE0 | (c >> 12));
		out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
		out += static_cast<char>(0x80 | (c & 0x3F));
	}
}

// A byte as its code page 437 character. A control byte, DEL among them,
// becomes its picture: sent as it is, it would work the terminal, and a
// bulletin carries names from the board's log.
void Cp437(std::string& out, unsigned char c)
{
	if (c >= 128)
		Utf8(out, kCp437[c - 128]);
	else if (c < 32)
		Utf8(out, kLow[c]);
	else if (c == 127)
		Utf8(out, 0x2302);
	else
		out += static_cast<char>(c);
}

// A tab moves on to the next stop of every eight columns, as on the
// callers' screens; each byte of text takes one column.
void Tab(std::string& out, int& col)
{
	do {
		out += ' ';
		col++;
	} while (col % 8 != 0);
}

std::string AnsiText(const std::string& t, int& col)
{
	std::string out;
	for (unsigned char c : t) {
		if (c == '\t') {
			Tab(out, col);
		} else if (c == '\r') {
			// Back to the start of the line, where the callers see
			// what follows written over it.
			out += '\r';
			col = 0;
		} else {
			Cp437(out, c);
			col++;
		}
	}
	return out;
}

// A page cannot write over a line, so a CR on its own is shown as the
// byte's picture.
std::string HtmlText(const std::string& t, int& col)
{
	std::string out;
	for (unsigned char c : t) {
		if (c == '\t') {
			Tab(out, col);
			continue;
		}
		if (c == '&')
			out += "&amp;";
		else if (c == '<')
			out += "&lt;";
		else if (c == '>')
			out += "&gt;";
		else if (c == '"')
			out += "&quot;";
		else if (c == '\'')
			out += "&#39;";
		else
			Cp437(out, c);
		col++;
	}
	return out;
}

}  // namespace

std::string RenderAnsi(const std::string& bulletin, bool raw)
{
	std::string out;
	std::string colour;  // the colour in force, to carry over line ends
	int col = 0;
	for (const Piece& p : Parse(bulletin)) {
		switch (p.kind) {
		case Piece::kText:
			out += raw ? p.text : AnsiText(p.text, col);
			break;
		case Piece::kClear:
			out += "\x1b[2J\x1b[H";
			col = 0;
			break;
		case Piece::kColour:
			colour = Sgr(p.bg, p.fg);
			out += colour;
			break;
		case Piece::kLineEnd:
			// Reset before the line end, so that no colour runs on to
			// the terminal's right edge.
			out += colour.empty() ? "\n" : "\x1b[0m\n" + colour;
			col = 0;
			break;
		}
	}
	if (!colour.empty())
		out += "\x1b[0m";
	return out;
}

std::string RenderHtml(const std::string& bulletin)
{
	std::string body;
	int bg = 0, fg = 7, col = 0;
	bool open = false;
	for (const Piece& p : Parse(bulletin)) {
		if (p.kind == Piece::kClear) {
			body.clear();
			open = false;
			col = 0;
			continue;
		}
		if (p.kind == Piece::kColour) {
			bg = p.bg;
			fg = p.fg;
			if (open)
				body += "</span>";
			open = false;
			continue;
		}
		if (!open) {
			body += std::string("<span style=\"color:") + kRgb[fg] + ";background:" + kRgb[bg] + "\">";
			open = true;
		}
		if (p.kind == Piece::kLineEnd) {
			body += "\n";
			col = 0;
		} else {
			body += HtmlText(p.text, col);
		}
	}
	if (open)
		body += "</span>";
	return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
	       "<title>Top twenty downloads</title>\n<style>\n"
	       "body { background: #000000; margin: 0; padding: 1em; }\n"
	       "pre { font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; font-size: 16px;\n"
	       "      line-height: 1.2; width: 80ch; margin: 0; color: #aaaaaa; background: #000000;\n"
	       "      white-space: pre-wrap; word-break: break-all; }\n"
	       "</style>\n</head>\n<body>\n<pre>" +
	       body + "</pre>\n</body>\n</html>\n";
}
