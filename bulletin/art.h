// The bulletin's fixed art: the logo of its first four lines and the
// signature of its last.
#pragma once

// The version, as debian/changelog's first entry has it (the build gives
// it as VARNOXEL_VERSION).
constexpr const char* kVersion = VARNOXEL_VERSION;

constexpr int kLogoRows = 4;
constexpr int kLogoWidth = 78;

extern const char* const kLogo[kLogoRows];

// The title and version with a blank between letters, ending in a full stop.
extern const char* const kSignature;
