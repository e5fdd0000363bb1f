// The node argument.
#pragma once

#include "platform/os.h"

// What keeps a text from being a node, by the rule of ValidNode.
enum class NodeFault {
	kNone,
	kEmpty,	 // nothing but blanks, or nothing at all
	kNoDigits,  // a sign or "$" and nothing after them
	kNotDigit,  // a character that is no digit of the number's base
	kTooLarge,  // a value past 32 bits
};

// Why s is no node, or kNone when it is one: after any leading blanks, an
// optional sign and then either decimal digits whose signed value fits in
// 32 bits, or "$" and hex digits whose value fits in 32 bits, with nothing
// after the digits. A character that is no digit is its fault before a
// value past 32 bits ("99999999999x" is no number).
NodeFault CheckNode(const Text& s);

// True when CheckNode finds no fault.
bool ValidNode(const Text& s);
