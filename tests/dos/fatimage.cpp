#include "tests/dos/fatimage.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// The layout of a 360 KB floppy: 720 sectors of 512 bytes, two sectors a
// cluster. The boot sector's fields (its BIOS parameter block):
//   offset 0x0B  2 bytes  bytes per sector
//   offset 0x0D  1 byte   sectors per cluster
//   offset 0x0E  2 bytes  reserved sectors, the boot sector's own
//   offset 0x10  1 byte   number of FATs
//   offset 0x11  2 bytes  root directory entries
//   offset 0x13  2 bytes  total sectors
//   offset 0x15  1 byte   media descriptor
//   offset 0x16  2 bytes  sectors per FAT
//   offset 0x18  2 bytes  sectors per track
//   offset 0x1A  2 bytes  heads
//   offset 0x1FE 2 bytes  55 AA
// Then two FATs, the root directory, and the data area from cluster 2.
// A directory entry:
//   offset 0x00  11 bytes  name and extension, blank-padded
//   offset 0x0B  1 byte    attributes
//   offset 0x1A  2 bytes   first cluster
//   offset 0x1C  4 bytes   size in bytes
constexpr size_t kSector = 512;
constexpr unsigned kSectors = 720;
constexpr unsigned kPerCluster = 2;
constexpr unsigned kFatSectors = 2;
constexpr unsigned kRootEntries = 112;
constexpr unsigned kRootSectors = kRootEntries * 32 / kSector;
constexpr unsigned kFirstData = 1 + 2 * kFatSectors + kRootSectors;
constexpr unsigned kClusters = (kSectors - kFirstData) / kPerCluster;
constexpr uint8_t kMedia = 0xFD;
constexpr uint8_t kArchive = 0x20;

static void Put16(std::string& b, size_t at, unsigned v)
{
	b[at] = static_cast<char>(v & 0xFF);
	b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

static void Put32(std::string& b, size_t at, unsigned long v)
{
	Put16(b, at, static_cast<unsigned>(v & 0xFFFF));
	Put16(b, at + 2, static_cast<unsigned>(v >> 16));
}

// FAT12 packs two 12-bit entries into three bytes.
static void PutFat(std::string& b, size_t fat, unsigned n, unsigned v)
{
	size_t at = fat + n * 3 / 2;
	unsigned char lo = static_cast<unsigned char>(b[at]);
	unsigned char hi = static_cast<unsigned char>(b[at + 1]);
	if (n % 2 == 0) {
		lo = static_cast<unsigned char>(v & 0xFF);
		hi = static_cast<unsigned char>((hi & 0xF0) | (v >> 8 & 0x0F));
	} else {
		lo = static_cast<unsigned char>((lo & 0x0F) | (v << 4 & 0xF0));
		hi = static_cast<unsigned char>(v >> 4 & 0xFF);
	}
	b[at] = static_cast<char>(lo);
	b[at + 1] = static_cast<char>(hi);
}

std::string NearlyFullFloppy(unsigned free_clusters)
{
	if (free_clusters >= kClusters)
		throw std::runtime_error("a floppy has fewer clusters");
	std::string b(kSectors * kSector, '\0');
	b[0] = '\xEB';
	b[1] = '\x3C';
	b[2] = '\x90';
	b.replace(3, 8, "VARNOXEL");
	Put16(b, 0x0B, kSector);
	b[0x0D] = static_cast<char>(kPerCluster);
	Put16(b, 0x0E, 1);
	b[0x10] = 2;
	Put16(b, 0x11, kRootEntries);
	Put16(b, 0x13, kSectors);
	b[0x15] = static_cast<char>(kMedia);
	Put16(b, 0x16, kFatSectors);
	Put16(b, 0x18, 9);
	Put16(b, 0x1A, 2);
	b[0x1FE] = '\x55';
	b[0x1FF] = '\xAA';

	unsigned used = kClusters - free_clusters;
	for (unsigned k = 0; k < 2; k++) {
		size_t fat = (1 + k * kFatSectors) * kSector;
		PutFat(b, fat, 0, 0xF00 | kMedia);
		PutFat(b, fat, 1, 0xFFF);
		for (unsigned c = 2; c < 2 + used; c++)
			PutFat(b, fat, c, c + 1 < 2 + used ? c + 1 : 0xFFF);
	}
	size_t dir = (1 + 2 * kFatSectors) * kSector;
	b.replace(dir, 11, "FILLER  DAT");
	b[dir + 0x0B] = static_cast<char>(kArchive);
	Put16(b, dir + 0x1A, 2);
	Put32(b, dir + 0x1C, static_cast<unsigned long>(used) * kPerCluster * kSector);
	return b;
}
