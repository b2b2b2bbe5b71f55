// The file layer: every resource is read through it, the open resource archives first, then
// the disk. Paths use the backslash form of the data ("RES\TABLES\P_FIELD.PAL"); on disk they
// are mapped to '/' with a case-insensitive fallback, and only regular files are opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tc {

constexpr int kMaxArchives = 16;

// A loose file (file set) or an entry of an open archive (slot, entry, position).
struct MFileHandle {
  FILE* file = nullptr;
  int32_t slot = -1;
  int32_t entry = -1;
  int32_t position = 0;
};

uint32_t HashFileName(const char* name);
void ScrambleDirectory(uint8_t* bytes, size_t length);

// The open archives; a slot whose file is null is free.
struct ArchiveEntry;  // a directory entry, as the reader keeps it
constexpr int kArchivePathSize = 4096;
struct ArchiveSlot {
  char path[kArchivePathSize];
  ArchiveEntry* entries;  // entryCount of them, owned by the slot
  int32_t entryCount;
  FILE* file;
  uint64_t dataStart;
  uint64_t length;
  // Where our last read left the stream, or -1 when unknown (after a failure, or once the stream
  // was handed out). A read that continues there skips the seek, which costs a system call.
  int64_t streamPos;
};
struct FileLayerState {
  ArchiveSlot slots[kMaxArchives];
};
extern FileLayerState gFileLayer;

// 1 or 0. On 0, *refusal (when given) is empty when there is no such file, else why it was not
// opened ("cut short", "no archive tag", "cannot be opened: ...", "no free slot").
int OpenArchive(const char* path, std::string* refusal = nullptr);
int CloseArchive(const char* path);  // 1 or 0
void CloseAllArchives();             // every slot freed (the file layer's release)

int MFileOpen(const char* name, const char* mode, MFileHandle* handle);
int MFileClose(MFileHandle* handle);
size_t MFileRead(void* buffer, size_t size, size_t count, MFileHandle* handle);
size_t MFileReadXor(void* buffer, size_t size, size_t count, MFileHandle* handle);
int MFileGetc(MFileHandle* handle);
int MFileSeek(MFileHandle* handle, int64_t offset, int whence);  // 0 ok, 1 failure
FILE* MFileGetStream(MFileHandle* handle, int64_t offset, int whence);
int64_t MFileLength(MFileHandle* handle);
int64_t MFileTell(MFileHandle* handle);

// The whole file in a new buffer from MemAlloc (at least 1 byte allocated, so an empty entry is
// a valid buffer), owned by the caller; its size in *size. nullptr (size untouched) when the
// path is null or empty, the file cannot be opened or read whole, or the allocation fails.
void* LoadFileToMemory(const char* path, int32_t* size);

int MFileExists(const char* path);
int FileExistsOnDisk(const char* path);
int HasWildcards(const char* path);
int EnsureFileExists(const char* path);
int MakeDirectories(const char* path);

// Developer facilities; progress on stdout, errors on stderr. PackArchive reads the list and
// every file from the disk and writes outPath atomically, or nothing when any line fails.
// UnpackArchive writes each entry below the current folder, never over an existing file.
int PackArchive(const char* outPath, const char* listPath);
int UnpackArchive(const char* path);
// An entry name for a terminal: control bytes as \xNN.
std::string PrintableEntryName(const char* name);

// The directory of an archive file, validated as OpenArchive does; false when it is refused
// (*refusal as for OpenArchive).
struct ArchiveEntryInfo {
  std::string name;
  int32_t offset = 0;  // from the start of the data area
  int32_t size = 0;
};
bool ReadArchiveDirectory(const char* path, std::vector<ArchiveEntryInfo>* entries,
                          std::string* refusal = nullptr);

// A regular file on the disk (path mapped by MapDiskPath), opened read-only; nullptr otherwise,
// with *error (when given) ENOENT for a missing file (see plat::OpenFileForReading).
FILE* OpenDiskFile(const char* path, int* error = nullptr);
// Replaces path with the bytes through a temporary beside it: the old file or the new one,
// never a mix. 1 or 0 (the temporary is removed on failure).
int WriteFileAtomically(const char* path, const void* bytes, size_t size);

// Maps a data path to the disk: '\' becomes '/', and a component that does not exist as written
// is looked up case-insensitively in its folder. Gives the mapped path (which may not exist).
std::string MapDiskPath(const char* path);

}  // namespace tc
