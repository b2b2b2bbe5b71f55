// tumbcrop-pack: builds and takes apart the game's data files with the same core code and keys
// the game reads them with. Progress on stdout, errors on stderr; exit 0 only when everything
// asked for was done. Every output is written whole or not at all.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/cdata.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace {

// Runs one command per call and turns its outcome into the exit status: 2 for a command line that
// doesn't parse, 1 for an operation that failed, 0 for success. main picks the command by name and
// argument count and passes on the arguments behind it. Packing, unpacking, listing and encoding
// hand their paths straight to the core functions, while decode and xor-sound load a whole buffer
// first and share one last step that writes and releases it.
constexpr const char* kUsage =
    "usage: tumbcrop-pack COMMAND ARGS...\n"
    "  pack OUT LIST        build the archive OUT from LIST (run in the staging folder)\n"
    "  unpack ARCHIVE       write every entry of ARCHIVE below the current folder\n"
    "  list ARCHIVE         print name, offset and size of every entry\n"
    "  encode [--key HEX] [--constant] IN OUT\n"
    "                       store IN as a data container (position-keyed stream, or one\n"
    "                       constant byte with --constant)\n"
    "  decode IN OUT        write the payload of the data container IN\n"
    "  xor-sound IN OUT     XOR every byte with the sound key (.wac files, both ways)\n"
    "\n"
    "LIST holds one entry a line; a line starting with ';', a space or a tab is a comment, and\n"
    "trailing blanks are cut. Lines are at most 254 characters.\n"
    "  NAME                 packs the file NAME of the current folder as the entry NAME\n"
    "  NAME PATH            packs the file at PATH (the rest of the line) as the entry NAME\n"
    "NAME is the entry's backslash path (RES\\TABLES\\P_FIELD.PAL), at most 63 characters.\n"
    "Unpacking never replaces a file and refuses names that would leave the folder.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// The prefix is skipped by hand because from_chars takes no "0x" in base 16. The whole text must
// be used up: "0x1F" gives 31, while "", "0x", "1G" and the nine digits "100000000" (out of range
// for 32 bits) are refused. After a refusal *out may still have changed, as "1G" stores 1 first,
// so callers must not use it then.
bool ParseHex(const char* text, uint32_t* out) {
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  const char* end = p + std::strlen(p);
  auto [ptr, ec] = std::from_chars(p, end, *out, 16);
  return p != end && ec == std::errc() && ptr == end;
}

int Pack(const char* out, const char* list) {
  if (!tc::PackArchive(out, list)) return 1;
  std::printf("Wrote %s\n", out);
  return 0;
}

int Unpack(const char* archive) { return tc::UnpackArchive(archive) ? 0 : 1; }

int List(const char* archive) {
  std::vector<tc::ArchiveEntryInfo> entries;
  std::string refusal;
  if (!tc::ReadArchiveDirectory(archive, &entries, &refusal)) {
    // The reason is printed only when the reader gave one; with an empty refusal the line ends
    // after the archive's name.
    std::fprintf(stderr, "Can't open archive %s%s%s\n", archive,
                 refusal.empty() ? "" : ": refused, ", refusal.c_str());
    return 1;
  }
  // A name is any bytes but NUL: control bytes are shown escaped, never sent to the terminal.
  for (const tc::ArchiveEntryInfo& e : entries)
    std::printf("%s %d %d\n", tc::PrintableEntryName(e.name.c_str()).c_str(), e.offset, e.size);
  return 0;
}

int Encode(int argc, char** argv) {
  uint32_t key = tc::formats::kCDataDefaultKey;
  int constant = 0;
  int i = 0;
  // Options must come before IN, since the loop stops at the first argument without a leading '-'.
  // A "--key" with no value behind it falls through to the usage text.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--constant") == 0) {
      constant = 1;
    } else if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
      if (!ParseHex(argv[++i], &key)) {
        std::fprintf(stderr, "Bad key '%s' (hexadecimal, 32 bits)\n", argv[i]);
        return 2;
      }
    } else {
      return Usage();
    }
  }
  // Exactly IN and OUT must remain: for "--key 1F a b" argc is 4 and i stops at 2, which leaves 2.
  if (argc - i != 2) return Usage();
  if (!tc::SaveCDataFile(argv[i], argv[i + 1], key, constant)) {
    std::fprintf(stderr, "Can't encode %s into %s\n", argv[i], argv[i + 1]);
    return 1;
  }
  std::printf("Encoded %s into %s\n", argv[i], argv[i + 1]);
  return 0;
}

// Writes the bytes of a loader's buffer to out; the buffer is released.
int WriteLoaded(void* data, int32_t size, const char* in, const char* out, const char* what) {
  if (data == nullptr) {
    std::fprintf(stderr, "Can't %s %s\n", what, in);
    return 1;
  }
  const int ok = tc::WriteFileAtomically(out, data, static_cast<size_t>(size));
  // Released before the result is looked at, so a failed write frees the buffer too.
  tc::MemFree(data);
  if (!ok) {
    std::fprintf(stderr, "Can't write %s\n", out);
    return 1;
  }
  std::printf("Wrote %s\n", out);
  return 0;
}

int Decode(const char* in, const char* out) {
  int32_t size = 0;
  void* data = tc::LoadCDataFile(in, &size);
  return WriteLoaded(data, size, in, out, "decode");
}

int XorSound(const char* in, const char* out) {
  int32_t size = 0;
  void* data = tc::LoadFileToMemory(in, &size);
  // A failed load skips the loop and is reported by WriteLoaded, which takes the null pointer.
  if (data != nullptr) {
    uint8_t* p = static_cast<uint8_t*>(data);
    for (int32_t i = 0; i < size; ++i) p[i] ^= tc::formats::kSoundKeyByte;
  }
  return WriteLoaded(data, size, in, out, "read");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  const int n = argc - 2;
  char** args = argv + 2;
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "pack" && n == 2) return Pack(args[0], args[1]);
  if (command == "unpack" && n == 1) return Unpack(args[0]);
  if (command == "list" && n == 1) return List(args[0]);
  // Encode checks its own argument count because its options make it vary; for the other commands
  // a wrong count matches no line and ends in the usage text.
  if (command == "encode") return Encode(n, args);
  if (command == "decode" && n == 2) return Decode(args[0], args[1]);
  if (command == "xor-sound" && n == 2) return XorSound(args[0], args[1]);
  return Usage();
}
