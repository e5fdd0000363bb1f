// The bulletin's fixed art: the logo of its first four lines and the
// signature of its last.
#pragma once

constexpr const char* kVersion = "1.0";

constexpr int kLogoRows = 4;
constexpr int kLogoWidth = 78;

extern const char* const kLogo[kLogoRows];

// The title and version with a blank between letters, ending in a full stop.
extern const char* const kSignature;
