// The file layer: every resource is read through it, the open resource archives first, then
// the disk. Paths use the backslash form of the data ("RES\TABLES\P_FIELD.PAL"); on disk they
// are mapped to '/' with a case-insensitive fallback, and only regular files are opened.
#pragma once

#include <cstdint>
#include <string>

namespace tc {

// Opens a resource archive; 1 or 0.
int OpenArchive(const char* path);
void CloseAllArchives();

// The whole file in a new buffer from MemAlloc, owned by the caller; its size in *size.
// nullptr (size untouched) when the path is null or empty, the file cannot be opened or read
// whole, or the allocation fails.
void* LoadFileToMemory(const char* path, int32_t* size);

// 1 when the file can be opened (archive first).
int MFileExists(const char* path);

// Maps a data path to the disk: '\' becomes '/', and a component that does not exist as written
// is looked up case-insensitively in its folder. Gives the mapped path (which may not exist).
std::string MapDiskPath(const char* path);

}  // namespace tc
