// The resource archive reader and the MFileHandle operations: a name is looked up in the open
// archives (slot order, then directory order, without regard to case) and only then on disk.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/char_class.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"
#include "platform/file_system.h"

namespace tc {

// Turns archive files into named entries that can be read like separate files. OpenArchive checks
// a whole directory before a slot of gFileLayer takes it over; MFileOpen then resolves a name to
// slot and entry numbers, or to a plain stream for a loose file. An archive handle keeps its own
// position, but the handles of one archive share the slot's single stream, so a read first puts
// that stream where the handle stands. Slots and streams are shared without locking, so calls must
// not overlap between threads.
struct ArchiveEntry {
  char name[formats::kArchiveNameSize];
  uint32_t hash;
  int32_t offset;
  int32_t size;
};

// Static storage starts zeroed, so each slot begins with a null file and null entries, which is
// what marks it free and lets FreeSlot run on it.
FileLayerState gFileLayer;

namespace {

namespace fmt = tc::formats;
using Entry = ArchiveEntry;
ArchiveSlot (&gSlots)[kMaxArchives] = gFileLayer.slots;

// Little-endian; the bytes 01 02 00 00 give 513. Each byte is widened to unsigned first, so the
// shift by 24 cannot reach a sign bit.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A size that cannot be determined counts as 0, which LoadDirectory refuses as empty.
uint64_t FileLength(FILE* f) {
  const int64_t size = plat::OpenFileSize(f);
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

// Reads and checks the header and directory of an archive file. Everything that would let a
// read leave the file is refused: a name without its NUL, an implausible count, a directory or
// an entry that ends past the end of the file. nullptr when it is sound, else why not.
const char* LoadDirectory(FILE* f, std::vector<Entry>* entries, uint64_t* dataStart,
                          uint64_t* length) {
  const uint64_t fileLength = FileLength(f);
  if (fileLength == 0) return "empty";
  uint8_t header[fmt::kArchiveHeaderSize];
  const size_t got = std::fread(header, 1, sizeof header, f);
  // Only the bytes actually read are compared, so a file that ends inside a correct tag is
  // reported as cut short, not as lacking the tag.
  if (std::memcmp(header, fmt::kArchiveMagic, std::min(got, sizeof fmt::kArchiveMagic)) != 0)
    return "no archive tag";
  if (got != sizeof header) return "cut short in its header";
  if (ReadU32(header + 16) != fmt::kArchiveVersion) return "an unknown version";
  const int32_t count = static_cast<int32_t>(ReadU32(header + 20));
  if (count <= 0 || count > fmt::kArchiveMaxEntries) return "an impossible number of entries";

  const uint64_t start =
      fmt::kArchiveHeaderSize + static_cast<uint64_t>(fmt::kArchiveEntrySize) * count;
  // Tested before the buffer is allocated, so a count the file has no room for costs no memory.
  // The sum is 64-bit and cannot wrap.
  if (start > fileLength) return "cut short in its directory";

  std::vector<uint8_t> raw(static_cast<size_t>(fmt::kArchiveEntrySize) * count);
  if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return "cut short in its directory";
  ScrambleDirectory(raw.data(), raw.size());

  std::vector<Entry> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* r = raw.data() + static_cast<size_t>(i) * fmt::kArchiveEntrySize;
    Entry& e = out[static_cast<size_t>(i)];
    if (std::memchr(r, 0, fmt::kArchiveNameSize) == nullptr) return "an unterminated entry name";
    std::memcpy(e.name, r, fmt::kArchiveNameSize);
    e.offset = static_cast<int32_t>(ReadU32(r + 68));
    e.size = static_cast<int32_t>(ReadU32(r + 72));
    if (e.offset < 0 || e.size < 0) return "an entry of negative place or size";
    // Offsets count from the end of the directory. With start 100, offset 50 and size 10 the file
    // needs at least 160 bytes; an entry ending exactly at the end passes, and so does an empty
    // one there.
    if (start + static_cast<uint64_t>(e.offset) + static_cast<uint64_t>(e.size) > fileLength)
      return "cut short: an entry ends past the end";
    e.hash = HashFileName(e.name);  // the stored hash is not trusted
  }
  *entries = std::move(out);
  *dataStart = start;
  *length = fileLength;
  return nullptr;
}

// The archive file at path, opened; nullptr with *refusal set as OpenArchive promises.
FILE* OpenArchiveFile(const char* path, std::string* refusal) {
  // A missing file leaves *refusal alone; the callers cleared it beforehand, so empty text means
  // "no such file".
  int error = 0;
  FILE* f = OpenDiskFile(path, &error);
  if (f == nullptr && error != ENOENT && refusal != nullptr)
    *refusal = "cannot be opened: " + plat::OpenFailureText(error);
  return f;
}

// Also works on a free slot, where both pointers are null. Handles store numbers, not pointers, so
// one still referring to this slot resolves to nothing while the slot stays free.
void FreeSlot(ArchiveSlot& s) {
  if (s.file != nullptr) std::fclose(s.file);
  delete[] s.entries;
  s = ArchiveSlot{};
}

// The slot and entry a handle designates, or nullptr when it designates nothing valid.
const Entry* EntryOf(const MFileHandle* h, ArchiveSlot** slotOut) {
  // Loose files are turned away here because the callers deal with them first. The pointer given
  // back lies in the slot's array and lives until FreeSlot.
  if (h == nullptr || h->file != nullptr) return nullptr;
  if (h->slot < 0 || h->slot >= kMaxArchives) return nullptr;
  if (h->entry < 0 || h->entry >= fmt::kArchiveMaxEntries) return nullptr;
  ArchiveSlot& s = gSlots[h->slot];
  if (s.file == nullptr || s.entries == nullptr) return nullptr;
  if (h->entry >= s.entryCount) return nullptr;
  *slotOut = &s;
  return &s.entries[h->entry];
}

// The position offset/whence lead to within an entry of the given size; false outside 0..size.
bool SeekTarget(int64_t position, int64_t size, int64_t offset, int whence, int64_t* out) {
  int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position; break;
    case SEEK_END: base = size; break;
    default: return false;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) return false;
  // The end itself is a valid position. For size 100, SEEK_END with -10 gives 90 and with 0 gives
  // 100, where reads return nothing; 101 is refused.
  if (target < 0 || target > size) return false;
  *out = target;
  return true;
}

bool PositionStream(ArchiveSlot& s, const Entry& e, int64_t position) {
  // With dataStart 1000, entry offset 200 and position 30, the stream must stand at 1230.
  const int64_t at = static_cast<int64_t>(s.dataStart) + e.offset + position;
  if (at == s.streamPos) return true;
  // Marked unknown before the seek, so that after a failure the next read seeks again instead of
  // relying on a stale place.
  s.streamPos = -1;
  if (fseeko(s.file, static_cast<off_t>(at), SEEK_SET) != 0) return false;
  s.streamPos = at;
  return true;
}

}  // namespace

// Letters are folded to capitals, so names differing only in ASCII case hash alike, as the
// StrEqualNoCase test in MFileOpen requires. Arithmetic wraps at 32 bits; an empty name gives the
// seed.
uint32_t HashFileName(const char* name) {
  uint32_t h = fmt::kArchiveHashSeed;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    const uint32_t c = static_cast<unsigned char>(CharToUpper(*p));
    h = h * 37u + (c ^ (c << 3) ^ (c << 7) ^ (c << 12) ^ (c << 15) ^ (c << 21) ^ (c << 25));
  }
  return h;
}

// XOR undoes itself, so one call scrambles and the next restores. The key depends on the index, so
// a directory must be passed from its first byte, not in separately numbered pieces.
void ScrambleDirectory(uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint32_t k = static_cast<uint32_t>(i) ^ fmt::kArchiveDirectoryKeys[i % 4];
    bytes[i] ^= static_cast<uint8_t>(k & 0xFF);
  }
}

int OpenArchive(const char* path, std::string* refusal) {
  if (refusal != nullptr) refusal->clear();
  if (path == nullptr || path[0] == '\0') return 0;
  ArchiveSlot* slot = nullptr;
  // The lowest free slot is taken, and MFileOpen searches slots upwards, so an archive placed in a
  // reused low slot hides equal names in higher ones.
  for (ArchiveSlot& s : gSlots) {
    if (s.file == nullptr) {
      slot = &s;
      break;
    }
  }
  const size_t pathLength = std::strlen(path);
  // The length must leave room for the terminating NUL, so 4095 characters is the longest path
  // accepted.
  if (slot == nullptr || pathLength >= sizeof slot->path) {
    if (refusal != nullptr) *refusal = slot == nullptr ? "no free slot" : "a path too long";
    return 0;
  }
  FILE* f = OpenArchiveFile(path, refusal);
  if (f == nullptr) return 0;
  std::vector<Entry> entries;
  uint64_t dataStart = 0, length = 0;
  const char* why = LoadDirectory(f, &entries, &dataStart, &length);
  if (why == nullptr && fseeko(f, static_cast<off_t>(dataStart), SEEK_SET) != 0)
    why = "cannot be read";
  if (why != nullptr) {
    if (refusal != nullptr) *refusal = why;
    std::fclose(f);
    return 0;
  }
  // Allocated with new[] because FreeSlot releases it with delete[].
  slot->entries = new Entry[entries.size()];
  std::copy(entries.begin(), entries.end(), slot->entries);
  slot->entryCount = static_cast<int32_t>(entries.size());
  slot->dataStart = dataStart;
  slot->length = length;
  slot->streamPos = -1;
  std::memcpy(slot->path, path, pathLength + 1);
  // Set last, since a non-null file is what makes the slot count as open.
  slot->file = f;
  return 1;
}

int CloseArchive(const char* path) {
  if (path == nullptr) return 0;
  // Compares the path text as it was given to OpenArchive, with only case ignored; '/' and '\\' do
  // not match each other. One slot is closed per call, so an archive opened twice needs two calls.
  for (ArchiveSlot& s : gSlots) {
    if (s.file != nullptr && StrEqualNoCase(s.path, path)) {
      FreeSlot(s);
      return 1;
    }
  }
  return 0;
}

void CloseAllArchives() {
  for (ArchiveSlot& s : gSlots) FreeSlot(s);
}

// Uses its own stream and takes no slot, so it works with all slots occupied and leaves open
// archives undisturbed. On refusal *entries keeps its old contents.
bool ReadArchiveDirectory(const char* path, std::vector<ArchiveEntryInfo>* entries,
                          std::string* refusal) {
  if (refusal != nullptr) refusal->clear();
  FILE* f = OpenArchiveFile(path, refusal);
  if (f == nullptr) return false;
  std::vector<Entry> dir;
  uint64_t dataStart = 0, length = 0;
  const char* why = LoadDirectory(f, &dir, &dataStart, &length);
  std::fclose(f);
  if (why != nullptr) {
    if (refusal != nullptr) *refusal = why;
    return false;
  }
  entries->clear();
  for (const Entry& e : dir) entries->push_back({e.name, e.offset, e.size});
  return true;
}

int MFileOpen(const char* name, const char* mode, MFileHandle* handle) {
  if (handle == nullptr) return 0;
  *handle = MFileHandle{};
  if (name == nullptr || name[0] == '\0') return 0;
  const uint32_t hash = HashFileName(name);
  for (int slot = 0; slot < kMaxArchives; ++slot) {
    const ArchiveSlot& s = gSlots[slot];
    if (s.file == nullptr) continue;
    for (int32_t i = 0; i < s.entryCount; ++i) {
      // The hash cheaply rules out most names; the text comparison settles collisions. A match
      // returns before mode is looked at, so mode matters for loose files only.
      if (s.entries[i].hash == hash && StrEqualNoCase(s.entries[i].name, name)) {
        handle->slot = slot;
        handle->entry = i;
        return 1;
      }
    }
  }
  // The layer only reads: a mode that would write or create is refused.
  if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr) return 0;
  handle->file = OpenDiskFile(name);
  return handle->file != nullptr ? 1 : 0;
}

int MFileClose(MFileHandle* handle) {
  if (handle == nullptr) return EOF;
  if (handle->file != nullptr) {
    int r = std::fclose(handle->file);
    *handle = MFileHandle{};
    return r;
  }
  // Position -1 and the invalid numbers make later reads and seeks on this handle fail. The
  // archive's stream stays open for other handles.
  handle->slot = -1;
  handle->entry = -1;
  handle->position = -1;
  return 1;
}

size_t MFileRead(void* buffer, size_t size, size_t count, MFileHandle* handle) {
  if (handle != nullptr && handle->file != nullptr) return std::fread(buffer, size, count, handle->file);
  ArchiveSlot* s = nullptr;
  const Entry* e = EntryOf(handle, &s);
  if (e == nullptr || handle->position < 0 || handle->position >= e->size) return 0;
  if (size == 0 || count == 0) return 0;
  const size_t remaining = static_cast<size_t>(e->size - handle->position);
  // Dividing avoids an overflow in size * count. With 10 bytes left and items of 4, a request for
  // 5 becomes 2, and the last 2 bytes stay unread.
  if (count > remaining / size) count = remaining / size;  // whole items only
  if (count == 0 || !PositionStream(*s, *e, handle->position)) return 0;
  const size_t got = std::fread(buffer, size, count, s->file);
  // After a short read the stream may stand inside a partial item, while the handle advances by
  // whole items only, so the place is recorded as unknown.
  s->streamPos = (got == count) ? s->streamPos + static_cast<int64_t>(got * size) : -1;
  handle->position += static_cast<int32_t>(got * size);
  return got;
}

size_t MFileReadXor(void* buffer, size_t size, size_t count, MFileHandle* handle) {
  const size_t got = MFileRead(buffer, size, count, handle);
  uint8_t* p = static_cast<uint8_t*>(buffer);
  // Only the whole items delivered are unscrambled; the rest of the buffer is left as it was.
  for (size_t i = 0; i < got * size; ++i) p[i] ^= fmt::kSoundKeyByte;
  return got;
}

int MFileGetc(MFileHandle* handle) {
  // The end shows differently by kind: a loose file gives EOF, an archive entry gives 0, just like
  // a stored zero byte.
  if (handle != nullptr && handle->file != nullptr) return std::getc(handle->file);
  uint8_t byte = 0;
  return MFileRead(&byte, 1, 1, handle) == 1 ? byte : 0;
}

int MFileSeek(MFileHandle* handle, int64_t offset, int whence) {
  if (handle != nullptr && handle->file != nullptr)
    return fseeko(handle->file, static_cast<off_t>(offset), whence) == 0 ? 0 : 1;
  ArchiveSlot* s = nullptr;
  const Entry* e = EntryOf(handle, &s);
  int64_t target = 0;
  if (e == nullptr || !SeekTarget(handle->position, e->size, offset, whence, &target)) return 1;
  handle->position = static_cast<int32_t>(target);
  return 0;
}

// For an archive entry this is the slot's shared stream: the caller must not close it, nothing
// stops reading at the entry's end, and the handle's position does not follow what is read.
FILE* MFileGetStream(MFileHandle* handle, int64_t offset, int whence) {
  if (handle != nullptr && handle->file != nullptr)
    return fseeko(handle->file, static_cast<off_t>(offset), whence) == 0 ? handle->file : nullptr;
  if (MFileSeek(handle, offset, whence) != 0) return nullptr;
  ArchiveSlot* s = nullptr;
  // Cannot be null here, because MFileSeek has just succeeded on the same handle.
  const Entry* e = EntryOf(handle, &s);
  const bool positioned = PositionStream(*s, *e, handle->position);
  s->streamPos = -1;  // the caller reads from it
  return positioned ? s->file : nullptr;
}

// An invalid handle also gives 0, so 0 alone does not prove an empty entry.
int64_t MFileLength(MFileHandle* handle) {
  if (handle != nullptr && handle->file != nullptr) {
    const int64_t size = plat::OpenFileSize(handle->file);
    return size > 0 ? size : 0;
  }
  ArchiveSlot* s = nullptr;
  const Entry* e = EntryOf(handle, &s);
  return e != nullptr ? e->size : 0;
}

int64_t MFileTell(MFileHandle* handle) {
  if (handle == nullptr) return -1;
  if (handle->file != nullptr) return static_cast<int64_t>(ftello(handle->file));
  return handle->position;
}

void* LoadFileToMemory(const char* path, int32_t* size) {
  if (path == nullptr || path[0] == '\0' || size == nullptr) return nullptr;
  MFileHandle h;
  if (!MFileOpen(path, "rb", &h)) return nullptr;
  void* result = nullptr;
  const int64_t length = MFileLength(&h);
  // The size is handed back as int32_t, so a longer loose file is refused before allocating.
  if (length >= 0 && length <= INT32_MAX) {
    void* buf = MemAlloc(static_cast<size_t>(length));
    if (buf != nullptr && (length == 0 || MFileRead(buf, 1, static_cast<size_t>(length), &h) ==
                            static_cast<size_t>(length))) {
      result = buf;
      *size = static_cast<int32_t>(length);
    } else {
      MemFree(buf);
    }
  }
  MFileClose(&h);
  return result;
}

// True for an entry of an open archive as well as for a loose file that can be opened;
// FileExistsOnDisk asks about the disk alone.
int MFileExists(const char* path) {
  MFileHandle h;
  if (!MFileOpen(path, "rb", &h)) return 0;
  MFileClose(&h);
  return 1;
}

}  // namespace tc
