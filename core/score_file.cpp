/*
 * Keeps the settings, control bindings, player names and score tables between runs in one
 * fixed-layout file. The game works on the live globals, while gImage mirrors the block on disk: a
 * load checks the image and copies it out, a save copies the globals in and writes it. A load
 * starts from the defaults and sets them again when a check fails. A load or reset must come
 * before the first save, since the image's tags and version come only from there.
 */
#include "core/score_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/format_constants.h"
#include "core/random.h"
#include "resources/strings.h"

namespace tc {

uint32_t gSettings[kSettingsWords];
ControlBinding gControlBindings[2][16];
char gPlayerNames[kPlayerNames][kNameSize];
char gCurrentPlayerName[kNameSize];
HighScoreEntry gHighScoreTables[kScoreTables][kScoreRows];
int (*gGameStateReadHook)(FILE*) = nullptr;
int (*gGameStateWriteHook)(FILE*) = nullptr;

namespace {

static_assert(std::endian::native == std::endian::little, "the file is stored little-endian");
static_assert(sizeof(HighScoreEntry) == 92);

// Read and written in one piece, so member order and sizes are the file format itself. The offsets
// add up as 16 + 4 = 20, + 265 * 4 = 1080, + 256 of bindings and 64 zero bytes = 1400, + 160 =
// 1560, + 16 = 1576, + 40 * 92 = 5256.
struct ScoreFileImage {
  char tag[formats::kScoreFileTagSize];
  uint32_t version;
  uint32_t settings[kSettingsWords];
  ControlBinding bindings[2][16];
  uint8_t zero[64];
  char playerNames[kPlayerNames][kNameSize];
  char tag2[formats::kScoreFileTagSize];
  HighScoreEntry tables[kScoreTables][kScoreRows];
};
static_assert(offsetof(ScoreFileImage, settings) == 20);
static_assert(offsetof(ScoreFileImage, bindings) == 1080);
static_assert(offsetof(ScoreFileImage, playerNames) == 1400);
static_assert(offsetof(ScoreFileImage, tag2) == 1560);
static_assert(offsetof(ScoreFileImage, tables) == 1576);
static_assert(sizeof(ScoreFileImage) == kScoreFileImageSize);

constexpr const char* kScoreFileName = "TUMBCROP.SCO";
constexpr const char* kRefusedSuffix = ".bad";
constexpr int kDefaultNameLength = 38;

constexpr uint32_t kDefaultSettings[] = {2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

// Six slots per player in use. Keyboard codes are scan codes: player 1 on the arrow keys with
// space and return, player 2 on W A S D with control and shift.
constexpr ControlBinding kDefaultBindings[2][6] = {
    {{1, 203}, {1, 205}, {1, 200}, {1, 208}, {1, 57}, {1, 28}},
    {{1, 30}, {1, 32}, {1, 17}, {1, 31}, {1, 29}, {1, 42}},
};

// Which name each default position takes: the current name, then names 0..3.
constexpr int kDefaultNameStrings[1 + kPlayerNames] = {kStringPlayer1, kStringPlayer1,
                                                       kStringPlayer2, kStringPlayer1,
                                                       kStringPlayer2};

ScoreFileImage gImage;
ScoreFileSaves gSaves;
// Empty means that no usable folder was found; gFolderChosen tells that apart from not having
// looked yet.
std::string gFolder;
bool gFolderChosen = false;

char* NameAt(int position) {
  return position == 0 ? gCurrentPlayerName : gPlayerNames[position - 1];
}

// Zeroing the whole field keeps the tail of a longer old name out of the file, and supplies the
// terminator as long as maxLength stays below kNameSize. A null source gives an empty name.
void CopyName(char* to, const char* from, size_t maxLength) {
  std::memset(to, 0, kNameSize);
  if (from != nullptr) std::memcpy(to, from, strnlen(from, maxLength));
}

void WriteTag(char* to) {
  std::memset(to, 0, formats::kScoreFileTagSize);
  std::memcpy(to, formats::kScoreFileTag, sizeof formats::kScoreFileTag - 1);
}

// Zero stands for no id. The new one goes to both the live settings and the image so that the two
// agree.
void MakeInstallIdIfMissing() {
  if (gSettings[kSettingInstallId] != 0) return;
  gSettings[kSettingInstallId] = static_cast<uint32_t>(std::time(nullptr)) ^
                                 (static_cast<uint32_t>(RandomInt(256)) << 24);
  gImage.settings[kSettingInstallId] = gSettings[kSettingInstallId];
}

// Each character, XORed with the key, lands in one of four byte lanes in turn, and the sum then
// rotates left by one bit, so order counts as well as content. With key 0, "AB" gives 0x41,
// rotated to 0x82; then 0x4200 ^ 0x82 = 0x4282, rotated to 0x8504.
uint32_t TextChecksum(const char* text, uint8_t key) {
  uint32_t sum = 0;
  int index = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    sum ^= static_cast<uint32_t>(static_cast<uint8_t>(*c ^ key)) << (8 * index);
    index = (index + 1) & 3;
    sum = std::rotl(sum, 1);
  }
  return sum;
}

// --- The save folder -----------------------------------------------------------------------

bool FolderWritable(const char* dir) {
  // Making a uniquely named file is also the first step of WriteScoreFile, so the probe tests what
  // a save really needs.
  std::string probe = std::string(dir) + "/" + kScoreFileName + ".XXXXXX";
  int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Creates each missing folder of an absolute path with mode 0700.
bool MakeFolders(const std::string& path) {
  // Each slash after the first, and the end of the path, closes one prefix: "/a/b" makes "/a",
  // then "/a/b".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    // EEXIST also comes back for a plain file of that name, hence the directory check at the end.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The current folder when files can be made there, else the user's data folder.
const std::string& SaveFolder() {
  if (gFolderChosen) return gFolder;
  // Set before the search, so a failed search is remembered too and the choice holds until
  // ResetScoreFileState.
  gFolderChosen = true;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr && FolderWritable(cwd)) {
    gFolder = cwd;
    return gFolder;
  }
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/')
    base = xdg;
  else if (home != nullptr && home[0] == '/')
    base = std::string(home) + "/.local/share";
  if (!base.empty() && MakeFolders(base + "/tumblecrop")) gFolder = base + "/tumblecrop";
  return gFolder;
}

// --- Reading -------------------------------------------------------------------------------

bool SettingsInRange(const uint32_t* s) {
  auto volumeOk = [](uint32_t w) { return static_cast<int32_t>(w) >= 0 && w <= 10; };
  return s[kSettingResolution] <= 2 && s[kSettingColourDepth] <= 4 &&
         volumeOk(s[kSettingSoundVolume]) && volumeOk(s[kSettingMusicVolume]);
}

// Takes image, game-state block and closing tag in file order. A false result can leave gImage and
// the live globals partly overwritten, so the caller has to reset them.
bool ReadAndCheck(FILE* file) {
  // The image is taken over only when it was read whole, so a cut file leaves nothing behind.
  ScoreFileImage read;
  if (file == nullptr || std::fread(&read, sizeof read, 1, file) != 1) return false;
  gImage = read;
  // The hook must consume exactly its own block, since the closing tag is read from where it
  // stops.
  if (gGameStateReadHook != nullptr && gGameStateReadHook(file) == 0) return false;
  char tag[formats::kScoreFileTagSize];
  if (std::fread(tag, sizeof tag, 1, file) != 1) return false;
  // Refilled with the expected tag, tag2 is the pattern for both the opening tag and the one after
  // the game state.
  WriteTag(gImage.tag2);
  if (std::strncmp(gImage.tag, gImage.tag2, sizeof tag) != 0 ||
      std::strncmp(tag, gImage.tag2, sizeof tag) != 0)
    return false;
  if (!SettingsInRange(gImage.settings)) return false;

  std::memcpy(gSettings, gImage.settings, sizeof gSettings);
  MakeInstallIdIfMissing();
  std::memcpy(gControlBindings, gImage.bindings, sizeof gControlBindings);

  for (int t = 0; t < kScoreTables; ++t) {
    for (int r = 0; r < kScoreRows; ++r) {
      HighScoreEntry& e = gImage.tables[t][r];
      e.name[kNameSize - 1] = '\0';  // a name must end inside its field
      // One bad row refuses the whole file.
      if (!IsScoreEntryValid(&e)) return false;
      gHighScoreTables[t][r] = e;
    }
  }

  for (int position = 0; position <= kPlayerNames; ++position) {
    // The current name is not stored: positions 0 and 1 both take stored name 0, so a load makes
    // the first player current.
    char* name = gImage.playerNames[position == 0 ? 0 : position - 1];
    name[kNameSize - 1] = '\0';
    if (name[0] != '\0')
      CopyName(NameAt(position), name, kNameSize - 1);
    else
      CopyName(NameAt(position), LoadResourceString(kDefaultNameStrings[position]),
               kDefaultNameLength);
  }
  return true;
}

// A refused file moves aside as "TUMBCROP.SCO.bad" for a look later; an earlier one is never
// replaced (the newer refused file is then left to be overwritten by the next save).
void KeepRefusedFile(const std::string& path) {
  std::string bad = path + kRefusedSuffix;
  // link fails with EEXIST instead of replacing, so an earlier refused file survives.
  if (link(path.c_str(), bad.c_str()) == 0) {
    unlink(path.c_str());
  } else if (errno != EEXIST && access(bad.c_str(), F_OK) != 0 && errno == ENOENT) {
    // rename would replace an existing file, so it runs only once access has failed with ENOENT;
    // the errno tested last comes from access, not from link.
    rename(path.c_str(), bad.c_str());  // a file system without hard links
  }
}

// Only a regular file is read (a pipe or device of that name would block or never end).
FILE* OpenForReading(const std::string& path) {
  // O_NONBLOCK lets the open return even for a pipe without a writer, so that fstat can turn it
  // away.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* file = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file = fdopen(fd, "rb");
  // On success the stream owns fd, and fclose closes it.
  if (file == nullptr) close(fd);
  return file;
}

// --- Writing -------------------------------------------------------------------------------

void SyncFolder(const std::string& folder) {
  // The new name is part of the folder's data, so the rename is durable only once the folder is
  // synced. Failure is ignored, as the new file is already in place.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Image, game-state block and tag into a temporary file beside the score file, made durable,
// then renamed over it: at any moment the file on disk is the old one or the new one.
bool WriteScoreFile(const std::string& folder) {
  std::string path = folder + "/" + kScoreFileName;
  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in the X's inside the string, which then holds the real name for the rename and
  // unlink below.
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(temporary.c_str());
    return false;
  }
  char tag[formats::kScoreFileTagSize];
  WriteTag(tag);
  bool ok = std::fwrite(&gImage, sizeof gImage, 1, file) == 1;
  if (ok && gGameStateWriteHook != nullptr) ok = gGameStateWriteHook(file) != 0;
  // fflush must come before fsync, which covers only what has left the stdio buffer.
  ok = ok && std::fwrite(tag, sizeof tag, 1, file) == 1 && std::fflush(file) == 0 &&
       !std::ferror(file) && fsync(fileno(file)) == 0;
  if (std::fclose(file) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace

void ResetScoreFile() {
  uint32_t kept[4];
  // The four words from kSettingBestLevel0 on outlive a reset: they are taken from the image
  // before it is cleared, and put back after the defaults, which would zero them.
  std::memcpy(kept, gImage.settings + kSettingBestLevel0, sizeof kept);
  std::memset(gHighScoreTables, 0, sizeof gHighScoreTables);
  gImage = ScoreFileImage{};
  WriteTag(gImage.tag);
  WriteTag(gImage.tag2);
  gImage.version = formats::kScoreFileVersion;
  std::memcpy(gImage.settings, kDefaultSettings, sizeof kDefaultSettings);
  std::memcpy(gImage.settings + kSettingBestLevel0, kept, sizeof kept);
  std::memcpy(gSettings, gImage.settings, sizeof gSettings);

  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 6; ++s) gImage.bindings[p][s] = kDefaultBindings[p][s];
  std::memcpy(gControlBindings, gImage.bindings, sizeof gControlBindings);

  for (int position = 0; position <= kPlayerNames; ++position)
    CopyName(NameAt(position), LoadResourceString(kDefaultNameStrings[position]),
             kDefaultNameLength);
  // The defaults leave the id at 0, so each reset makes a new one; a load then replaces it with
  // the stored id.
  MakeInstallIdIfMissing();
}

// The second reset is needed because a refused file may already have filled part of the globals.
int LoadScoreFileFromStream(FILE* file) {
  ResetScoreFile();
  if (ReadAndCheck(file)) return 1;
  ResetScoreFile();
  return 0;
}

int LoadScoreFile() {
  const std::string& folder = SaveFolder();
  if (folder.empty()) {
    ResetScoreFile();
    return 0;
  }
  std::string path = folder + "/" + kScoreFileName;
  FILE* file = OpenForReading(path);
  if (file == nullptr) {
    ResetScoreFile();
    return 0;
  }
  int result = LoadScoreFileFromStream(file);
  std::fclose(file);
  if (!result) KeepRefusedFile(path);
  return result;
}

void SaveScoreFile() {
  // Counted before writing, so saves that found no folder or failed are in the log too.
  ++gSaves.count;
  gSaves.resolution = gSettings[kSettingResolution];
  gSaves.colourDepth = gSettings[kSettingColourDepth];

  std::memcpy(gImage.tables, gHighScoreTables, sizeof gImage.tables);
  std::memcpy(gImage.settings, gSettings, sizeof gImage.settings);
  std::memcpy(gImage.bindings, gControlBindings, sizeof gImage.bindings);
  std::memcpy(gImage.playerNames, gPlayerNames, sizeof gImage.playerNames);
  const std::string& folder = SaveFolder();
  if (!folder.empty()) WriteScoreFile(folder);
}

const char* ScoreFileFolder() { return gFolder.c_str(); }

// Works on printed text such as "ANN 500". The precision keeps the read inside the name field even
// without a terminator.
uint32_t ScoreEntryChecksumA(const HighScoreEntry* entry) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*s %d", kNameSize - 1, entry->name, entry->score);
  return TextChecksum(text, formats::kScoreChecksumKeyA);
}

// Covers both guards as well, in hex. The longest text is 39 + 1 + 11 + 1 + 8 + 1 + 8 = 69
// characters, so it fits the buffer.
uint32_t ScoreEntryChecksumB(const HighScoreEntry* entry) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*s %d %x %x", kNameSize - 1, entry->name, entry->score,
                entry->guardA, entry->guardB);
  return TextChecksum(text, formats::kScoreChecksumKeyB);
}

// Cleared rows are all zeros, so a score of 0 passes without its checksums being tested.
int IsScoreEntryValid(const HighScoreEntry* entry) {
  if (entry->score < 0) return 0;
  if (entry->score == 0) return 1;
  return entry->checksumA == ScoreEntryChecksumA(entry) &&
         entry->checksumB == ScoreEntryChecksumB(entry);
}

// Expects rows in falling order. The strict comparison puts a tie below its equals: 300 against
// 500, 300, 300, 0 finds row 3. A score of 0 is not placed, as empty rows hold 0 too. When nothing
// is found, row is kScoreRows.
int FindScoreRank(int table, int32_t score, int* row) {
  *row = kScoreRows;
  if (table < 0 || table >= kScoreTables) return 0;
  for (int r = 0; r < kScoreRows; ++r) {
    if (gHighScoreTables[table][r].score < score) {
      *row = r;
      return 1;
    }
  }
  return 0;
}

int InsertScore(int table, int32_t score) {
  int row = 0;
  if (!FindScoreRank(table, score, &row)) return 0;
  HighScoreEntry* rows = gHighScoreTables[table];
  // Moves rows row to 8 down by one and drops row 9: for row 3 that is 10 - 1 - 3 = 6 rows, for
  // row 9 none.
  std::memmove(rows + row + 1, rows + row, (kScoreRows - 1 - row) * sizeof *rows);
  HighScoreEntry& e = rows[row];
  e = HighScoreEntry{};
  CopyName(e.name, gCurrentPlayerName, kNameSize - 1);
  e.score = score;
  e.guardA = formats::kScoreGuardA;
  e.guardB = formats::kScoreGuardB;
  // Name, score and guards must be final by now, since the checksums cover them.
  e.checksumA = ScoreEntryChecksumA(&e);
  e.checksumB = ScoreEntryChecksumB(&e);
  return row == 0 ? 2 : 4;
}

// The file on disk keeps the old table until the next save.
void ClearScoreTable(int table) {
  if (table < 0 || table >= kScoreTables) return;
  std::memset(gHighScoreTables[table], 0, sizeof gHighScoreTables[table]);
  std::memset(gImage.tables[table], 0, sizeof gImage.tables[table]);
}

const ScoreFileSaves& ScoreFileSaveLog() { return gSaves; }

void ResetScoreFileState() {
  gSaves = ScoreFileSaves{};
  gFolder.clear();
  gFolderChosen = false;
  gGameStateReadHook = nullptr;
  gGameStateWriteHook = nullptr;
  // Cleared before ResetScoreFile, which would otherwise carry the old best levels over.
  gImage = ScoreFileImage{};
  std::memset(gSettings, 0, sizeof gSettings);
  std::memset(gControlBindings, 0, sizeof gControlBindings);
  std::memset(gPlayerNames, 0, sizeof gPlayerNames);
  std::memset(gCurrentPlayerName, 0, sizeof gCurrentPlayerName);
  ResetScoreFile();
}

}  // namespace tc
