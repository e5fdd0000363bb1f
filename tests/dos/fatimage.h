// A 360 KB FAT12 floppy image, the bytes written here, whose one file
// FILLER.DAT takes every cluster but free ones: a disk that DOSBox
// (imgmount) fills up for real, where a write stores fewer bytes than it
// was given.
#pragma once

#include <string>

std::string NearlyFullFloppy(unsigned free_clusters);
