#include "tests/records/fakesys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/os.h"
#include "platform/records/blocks.h"
#include "platform/records/writeback.h"

namespace {

struct Entry {
	std::string name;
	bool open;
};

FakeMemory g_memory;
std::map<std::string, FakeFile> g_files;
std::vector<Entry> g_entries;
long g_calls[kCallKinds];
Fault g_fault;
std::string g_faulted;
std::set<unsigned> g_used;
std::vector<std::string> g_misuses;
std::function<void(int, Where)> g_onstop;

std::vector<std::string> g_slots;  // the memory's bytes, a string a slot
std::string g_work;
std::map<unsigned, uint8_t*> g_views;  // the views out, by slot
// Copies given back, kept and filled with a mark, so that a pointer kept
// past its view's return reads the mark rather than the block.
std::vector<std::unique_ptr<uint8_t[]>> g_given;
constexpr uint8_t kGivenMark = 0xEE;
bool g_taken;
// Index memory: the slots of the last take, and how many takes there were;
// each slot starts as a mark before the first take, so that a take that
// does not zero them shows.
std::vector<uint32_t> g_index;
static_assert(sizeof(RecNo) == sizeof(uint32_t), "a slot holds a record number");
unsigned g_takes;
constexpr RecNo kIndexMark = 0xA5A5A5A5;
// Maps out, by where they lie, each with its file; and those given back,
// kept and marked as the copies of views are.
struct FakeMap {
	int id;
	std::unique_ptr<uint8_t[]> bytes;
};
std::map<const uint8_t*, FakeMap> g_maps;
long g_mapped;
constexpr uint8_t kUnmappedMark = 0xDD;

void Misuse(const std::string& what)
{
	g_misuses.push_back(what);
}

// Counts a call of kind on the file named; true when it is to fail.
bool Fails(Call kind, const std::string& name)
{
	long n = ++g_calls[static_cast<int>(kind)];
	if (g_fault.at == 0 || kind != g_fault.kind)
		return false;
	if (n != g_fault.at && !(g_fault.persistent && n > g_fault.at))
		return false;
	if (g_faulted.empty())
		g_faulted = name;
	return true;
}

Entry* Named(int id)
{
	if (id < 0 || static_cast<size_t>(id) >= g_entries.size()) {
		Misuse("a file never opened: " + std::to_string(id));
		return nullptr;
	}
	return &g_entries[static_cast<size_t>(id)];
}

FakeFile* Open(int id, const char* what)
{
	Entry* e = Named(id);
	if (e == nullptr)
		return nullptr;
	if (!e->open)
		Misuse(std::string(what) + " of the closed " + e->name);
	auto it = g_files.find(e->name);
	return it == g_files.end() ? nullptr : &it->second;
}

bool SlotOk(unsigned s)
{
	if (s < g_slots.size())
		return true;
	Misuse("slot " + std::to_string(s) + " of " + std::to_string(g_slots.size()));
	return false;
}

uint8_t* Bytes(unsigned s)
{
	return reinterpret_cast<uint8_t*>(&g_slots[s][0]);
}

bool Viewed(unsigned s)
{
	return g_views.count(s) != 0;
}

// The code of a fault, or how many of n bytes a short transfer moves.
DosCode Transfer(unsigned n, unsigned* moved)
{
	*moved = n / 2;
	return static_cast<DosCode>(g_fault.code);
}

}  // namespace

namespace fake {

void Reset(const FakeMemory& memory)
{
	g_memory = memory;
	g_files.clear();
	g_entries.clear();
	for (long& c : g_calls)
		c = 0;
	g_fault = {};
	g_faulted.clear();
	g_used.clear();
	g_misuses.clear();
	g_views.clear();
	g_given.clear();
	g_slots.clear();
	g_taken = false;
	g_work.assign(memory.work, '\xA5');
	g_index.assign(memory.index, kIndexMark);
	g_takes = 0;
	g_maps.clear();
	g_mapped = 0;
}

long Maps()
{
	return g_mapped;
}

long MapsOut()
{
	return static_cast<long>(g_maps.size());
}

unsigned IndexTakes()
{
	return g_takes;
}

const std::vector<uint32_t>& IndexSlots()
{
	return g_index;
}

std::map<std::string, FakeFile>& Files()
{
	return g_files;
}

void SetFault(const Fault& f)
{
	g_fault = f;
}

long Calls(Call kind)
{
	return g_calls[static_cast<int>(kind)];
}

const std::string& FaultedFile()
{
	return g_faulted;
}

const std::set<unsigned>& SlotsUsed()
{
	return g_used;
}

std::vector<std::string>& Misuses()
{
	return g_misuses;
}

void OnStop(std::function<void(int, Where)> f)
{
	g_onstop = std::move(f);
}

}  // namespace fake

void Fatal(DosCode code, Where where)
{
	WriteBackAll();
	if (g_onstop)
		g_onstop(code, where);
	fprintf(stderr, "an unexpected stop: %d at %04X:%04X\n", code, where.file, where.op);
	abort();
}

// The console, where a broken contract is told (platform/util/check.h).
void ConsoleWrite(const char* s, unsigned n)
{
	fwrite(s, 1, n, stderr);
}

void ConsoleEnd()
{
	ConsoleWrite("\r\n", 2);
}

RawFailure RawOpen(const Text& path, bool create, FileCode, int* id)
{
	OpCode op = create ? kOpCreate : kOpOpen;
	std::string name(path.c, path.len);
	if (Fails(create ? Call::kCreate : Call::kOpen, name))
		return {static_cast<DosCode>(g_fault.code), op};
	if (create)
		g_files[name] = FakeFile();
	else if (g_files.count(name) == 0)
		return {kDosFileNotFound, op};
	*id = static_cast<int>(g_entries.size());
	g_entries.push_back({name, true});
	return {kDosOk, op};
}

DosCode RawSize(int id, FileOff* size)
{
	FakeFile* f = Open(id, "a size");
	if (Fails(Call::kSize, g_entries[static_cast<size_t>(id)].name))
		return static_cast<DosCode>(g_fault.code);
	*size = f ? f->bytes.size() : 0;
	return kDosOk;
}

// The bytes of f from off into dst, as far as the file goes and a fault
// lets them.
static DosCode ReadFake(FakeFile* f, int id, FileOff off, uint8_t* dst, unsigned n, unsigned* got)
{
	unsigned have = off < f->bytes.size() ? static_cast<unsigned>(f->bytes.size() - off) : 0;
	if (n > have)
		n = have;
	if (Fails(Call::kRead, g_entries[static_cast<size_t>(id)].name))
		if (DosCode e = Transfer(n, &n))
			return e;
	memcpy(dst, f->bytes.data() + off, n);
	*got = n;
	return kDosOk;
}

DosCode RawRead(int id, FileOff off, uint8_t* buf, unsigned n, unsigned* got)
{
	FakeFile* f = Open(id, "a read");
	*got = 0;
	if (f == nullptr)
		return kDosFileNotFound;
	f->reads++;
	return ReadFake(f, id, off, buf, n, got);
}

DosCode RawReadBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* got)
{
	*got = 0;
	if (!SlotOk(s))
		return kDosGeneralFailure;
	if (Viewed(s))
		Misuse("a read into slot " + std::to_string(s) + " under its view");
	if (n > g_slots[s].size())
		Misuse("a read past the end of slot " + std::to_string(s));
	FakeFile* f = Open(id, "a block read");
	if (f == nullptr)
		return kDosFileNotFound;
	f->blockreads.push_back(off);
	g_used.insert(s);
	return ReadFake(f, id, off, Bytes(s), n, got);
}

DosCode RawWriteBlock(int id, FileOff off, unsigned s, unsigned n, unsigned* put)
{
	*put = 0;
	if (!SlotOk(s))
		return kDosGeneralFailure;
	if (Viewed(s) && memcmp(g_views[s], Bytes(s), g_slots[s].size()) != 0)
		Misuse("a write from slot " + std::to_string(s) + " whose view holds changes");
	FakeFile* f = Open(id, "a block write");
	if (f == nullptr)
		return kDosFileNotFound;
	f->blockwrites.push_back(off);
	if (Fails(Call::kWrite, g_entries[static_cast<size_t>(id)].name))
		if (DosCode e = Transfer(n, &n))
			return e;
	if (f->bytes.size() < off + n)
		f->bytes.resize(off + n, '\0');
	f->bytes.replace(off, n, reinterpret_cast<const char*>(Bytes(s)), n);
	*put = n;
	return kDosOk;
}

const uint8_t* RawMap(int id, FileOff off, unsigned n, Where, DosCode* code)
{
	*code = kDosNoMemory;
	FakeFile* f = Open(id, "a map");
	if (f == nullptr || !g_memory.maps)
		return nullptr;
	if (++g_mapped >= g_memory.refuse && g_memory.refuse != 0)
		return nullptr;
	unsigned out = 0;
	for (const auto& m : g_maps)
		out += m.second.id == id;
	if (out >= 2)
		Misuse("a third map of " + g_entries[static_cast<size_t>(id)].name);
	std::unique_ptr<uint8_t[]> bytes(new uint8_t[n]());
	if (off < f->bytes.size())
		memcpy(bytes.get(), f->bytes.data() + off, std::min<size_t>(n, f->bytes.size() - off));
	const uint8_t* p = bytes.get();
	g_maps[p] = {id, std::move(bytes)};
	return p;
}

void RawUnmap(const uint8_t* p, unsigned n)
{
	auto it = g_maps.find(p);
	if (it == g_maps.end()) {
		Misuse("a map given back that was not given");
		return;
	}
	memset(it->second.bytes.get(), kUnmappedMark, n);
	g_given.push_back(std::move(it->second.bytes));
	g_maps.erase(it);
}

DosCode RawHolds(int id, FileOff n)
{
	FakeFile* f = Open(id, "a size");
	if (Fails(Call::kSize, g_entries[static_cast<size_t>(id)].name))
		return static_cast<DosCode>(g_fault.code);
	return f != nullptr && f->bytes.size() < n ? kDosShortRead : kDosOk;
}

DosCode RawClose(int id)
{
	Open(id, "a close");
	for (const auto& m : g_maps)
		if (m.second.id == id)
			Misuse("a map outlives the close of " + g_entries[static_cast<size_t>(id)].name);
	if (Fails(Call::kClose, g_entries[static_cast<size_t>(id)].name))
		return static_cast<DosCode>(g_fault.code);
	g_entries[static_cast<size_t>(id)].open = false;
	return kDosOk;
}

DosCode RawDelete(int id)
{
	Entry* e = Named(id);
	if (e == nullptr)
		return kDosFileNotFound;
	if (e->open)
		Misuse("a delete of the open " + e->name);
	if (Fails(Call::kDelete, e->name))
		return static_cast<DosCode>(g_fault.code);
	if (g_files.erase(e->name) == 0)
		return kDosFileNotFound;
	return kDosOk;
}

// The name goes first, while the file is open, as the contract asks.
DosCode RawErase(int id, OpCode* op)
{
	*op = kOpDelete;
	Entry* e = Named(id);
	if (e == nullptr)
		return kDosFileNotFound;
	if (!e->open)
		Misuse("an erase of the closed " + e->name);
	const std::string name = e->name;
	if (Fails(Call::kDelete, name))
		return static_cast<DosCode>(g_fault.code);
	if (g_files.erase(name) == 0)
		return kDosFileNotFound;
	*op = kOpClose;
	if (DosCode closed = RawClose(id))
		return closed;
	*op = kOpDelete;
	return kDosOk;
}

void RawOwnerReads(int)
{
}

DosCode TakeBlocks(unsigned least, bool idle, BlockShape* shape)
{
	if (g_memory.none)
		return kDosNoMemory;
	if (!g_taken || idle) {
		if (!g_views.empty())
			Misuse("memory taken anew under views");
		g_slots.assign(g_memory.slots, std::string(g_memory.bytes, '\x55'));
		g_taken = true;
	}
	(void)least;
	shape->slots = g_memory.slots;
	shape->bytes = g_memory.bytes;
	shape->views = g_memory.copying ? g_memory.views : kAnyViews;
	return kDosOk;
}

void ZeroBlock(unsigned s, unsigned from, unsigned n)
{
	if (!SlotOk(s))
		return;
	if (Viewed(s))
		Misuse("slot " + std::to_string(s) + " zeroed under its view");
	if (from + n > g_slots[s].size()) {
		Misuse("zeroes past the end of slot " + std::to_string(s));
		return;
	}
	g_used.insert(s);
	memset(Bytes(s) + from, 0, n);
}

// Slots that are their views lie where the last take put them; copies
// lie nowhere the layer may reach.
uint8_t* SlotWhere(unsigned s)
{
	return g_memory.copying || !SlotOk(s) ? nullptr : Bytes(s);
}

uint8_t* TakeView(unsigned s)
{
	if (!SlotOk(s))
		return nullptr;
	if (Viewed(s))
		Misuse("a second view of slot " + std::to_string(s));
	if (!g_memory.copying)
		return g_views[s] = Bytes(s);
	if (g_views.size() >= g_memory.views)
		Misuse("more than " + std::to_string(g_memory.views) + " views at once");
	g_given.emplace_back(new uint8_t[g_slots[s].size()]);
	uint8_t* v = g_given.back().get();
	memcpy(v, Bytes(s), g_slots[s].size());
	return g_views[s] = v;
}

// A copying view copies back only the bytes it says were written: any
// other byte that differs from the slot's was written unmarked.
void GiveView(unsigned s, uint8_t* view, unsigned from, unsigned written)
{
	auto it = g_views.find(s);
	if (it == g_views.end() || it->second != view) {
		Misuse("a view of slot " + std::to_string(s) + " given back that was not given");
		return;
	}
	g_views.erase(it);
	if (!g_memory.copying)
		return;
	size_t n = g_slots[s].size();
	if (from + written > n)
		Misuse("a view of slot " + std::to_string(s) + " given back written past its end");
	if (memcmp(Bytes(s), view, from) != 0 ||
		memcmp(Bytes(s) + from + written, view + from + written, n - from - written) != 0)
		Misuse("a view of slot " + std::to_string(s) + " given back with bytes written unmarked");
	memcpy(Bytes(s) + from, view + from, written);
	memset(view, kGivenMark, n);
}

uint8_t* WorkMemory(unsigned* bytes)
{
	if (g_memory.work < kWorkLeast)
		Misuse("work memory of " + std::to_string(g_memory.work) + " bytes, short of the least");
	*bytes = g_memory.work;
	return reinterpret_cast<uint8_t*>(&g_work[0]);
}

// The fake's memory is the shape its test sets: a sizing leaves it alone.
void SizeWork(const WorkNeeds&)
{
}

// The index memory the test's shape gives, every slot zero after a take;
// a slot past the take's count is a misuse of the seam.
uint32_t TakeIndex()
{
	g_takes++;
	std::fill(g_index.begin(), g_index.end(), 0);
	return static_cast<uint32_t>(g_index.size());
}

static bool InIndex(uint32_t i, const char* what)
{
	if (g_takes != 0 && i < g_index.size())
		return true;
	Misuse("index slot " + std::to_string(i) + " " + what + " past the " + std::to_string(g_index.size()) +
		" slots given");
	return false;
}

RecNo IndexSlot(uint32_t i)
{
	return InIndex(i, "read") ? g_index[i] : 0;
}

void SetIndexSlot(uint32_t i, RecNo v)
{
	if (InIndex(i, "written"))
		g_index[i] = v;
}

void HintIndexSlot(uint32_t i)
{
	InIndex(i, "hinted");
}

uint32_t NearIndexSlots()
{
	return 0;
}
