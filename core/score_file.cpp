/*
 * Keeps scores, settings, key bindings and player names in memory and in one file. The working
 * copies in gScoreFile serve the running program, while S.image has the layout of the file:
 * loading reads and checks the image and copies it out, and saving copies the working values back
 * in and writes it. An optional hook adds a block of game state between the image and a closing
 * tag. Loading starts from the defaults and returns to them after a refusal. LoadScoreFile then
 * moves the refused file aside, or, if it must stay in the save folder, sets keepOff so that
 * SaveScoreFile does not write over it.
 */
#include "core/score_file.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/format_constants.h"
#include "core/random.h"
#include "platform/file_system.h"
#include "resources/strings.h"

namespace tc {

ScoreFileState gScoreFile;

namespace {

ScoreFileState& S = gScoreFile;

static_assert(std::endian::native == std::endian::little, "the file is stored little-endian");
static_assert(sizeof(HighScoreEntry) == 92);

// The image is read and written as raw bytes, so these offsets and sizes are the file format
// itself. A changed field that moved them would make existing files unreadable.
static_assert(formats::kScoreFileTagSize == sizeof ScoreFileImage{}.tag);
static_assert(offsetof(ScoreFileImage, settings) == 20);
static_assert(offsetof(ScoreFileImage, bindings) == 1080);
static_assert(offsetof(ScoreFileImage, playerNames) == 1400);
static_assert(offsetof(ScoreFileImage, tag2) == 1560);
static_assert(offsetof(ScoreFileImage, tables) == 1576);
static_assert(sizeof(ScoreFileImage) == kScoreFileImageSize);

constexpr const char* kScoreFileName = "TUMBCROP.SCO";
constexpr const char* kRefusedSuffix = ".bad";
constexpr int kRefusedCopies = 5;  // the newest refused files kept
constexpr int kDefaultNameLength = 38;

constexpr uint32_t kDefaultSettings[] = {2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

// Keyboard codes are scan codes: player 1 on the arrow keys with space and return, player 2 on
// W A S D with control and shift.
const ControlBinding kDefaultBindings[2][kDefaultBindingSlots] = {
    {{1, 203}, {1, 205}, {1, 200}, {1, 208}, {1, 57}, {1, 28}},
    {{1, 30}, {1, 32}, {1, 17}, {1, 31}, {1, 29}, {1, 42}},
};

namespace {

// Which name each default position takes: the current name, then names 0..3.
constexpr int kDefaultNameStrings[1 + kPlayerNames] = {kStringPlayer1, kStringPlayer1,
                                                       kStringPlayer2, kStringPlayer1,
                                                       kStringPlayer2};

void Report(const std::string& line) { std::fprintf(stderr, "tumblecrop: %s\n", line.c_str()); }

// Position 0 is the current name and the later positions are the stored names, shifted by one:
// position 3 is playerNames[2].
char* NameAt(int position) {
  return position == 0 ? S.currentPlayerName : S.playerNames[position - 1];
}

// Clears the whole field first, so that no bytes of an older, longer name remain and the name ends
// in a zero. For that, maxLength must be below kNameSize. A null source gives an empty name, and
// the source must not overlap the field.
void CopyName(char* to, const char* from, size_t maxLength) {
  std::memset(to, 0, kNameSize);
  if (from != nullptr) std::memcpy(to, from, strnlen(from, maxLength));
}

void WriteTag(char* to) {
  std::memset(to, 0, formats::kScoreFileTagSize);
  std::memcpy(to, formats::kScoreFileTag, sizeof formats::kScoreFileTag - 1);
}

// An id of 0 means none. The new one is the time with a random byte XORed into its top eight bits,
// so a draw of 5 flips the bits of 0x05000000. Making an id steps the game's generator once. Both
// the working settings and the image receive it, so they stay equal.
void MakeInstallIdIfMissing() {
  if (S.settings[kSettingInstallId] != 0) return;
  S.settings[kSettingInstallId] = static_cast<uint32_t>(std::time(nullptr)) ^
                                  (static_cast<uint32_t>(RandomInt(256)) << 24);
  S.image.settings[kSettingInstallId] = S.settings[kSettingInstallId];
}

// XORs each keyed character into the next of the four byte lanes and then rotates the sum by one
// bit, so the order of the characters counts. With key 0, "AB" gives 0x41, rotated to 0x82, then
// 0x4282, rotated to 0x8504.
uint32_t TextChecksum(const char* text, uint8_t key) {
  uint32_t sum = 0;
  int index = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // The cast to uint8_t drops the sign extension of characters above 127, which would otherwise
    // spill into the other lanes.
    sum ^= static_cast<uint32_t>(static_cast<uint8_t>(*c ^ key)) << (8 * index);
    index = (index + 1) & 3;
    sum = std::rotl(sum, 1);
  }
  return sum;
}

// --- The save folder -----------------------------------------------------------------------

std::string FileIn(const std::string& folder) { return folder + "/" + kScoreFileName; }

// The current folder when files can be made there, else the user's data folder.
std::string PickFolder() {
  const std::string here = plat::CurrentFolder();
  if (!here.empty() && plat::CanReplaceFile(FileIn(here))) return here;
  std::string base, value;
  // A relative or empty value is passed over and HOME is tried next. With HOME at "/h" the folder
  // becomes "/h/.local/share/tumblecrop".
  if (plat::GetEnvironment("XDG_DATA_HOME", &value) && value[0] == '/')
    base = value;
  else if (plat::GetEnvironment("HOME", &value) && !value.empty() && value[0] == '/')
    base = value + "/.local/share";
  if (!base.empty() && plat::MakeFolders(base + "/tumblecrop", 0700)) return base + "/tumblecrop";
  return "";
}

std::string SaveFolder() { return ChooseScoreFileFolder(); }

// The file to read: the save folder's; else, when the save folder is elsewhere (a read-only
// install), the one in the current folder. "" when there is none.
std::string FileToRead(const std::string& folder) {
  // Only a missing file sends the search on to the current folder. One that exists but cannot be
  // used is still returned, so that LoadScoreFile reports it.
  if (!folder.empty() && plat::StatFile(FileIn(folder), false).kind != plat::FileKind::Missing)
    return FileIn(folder);
  const std::string here = plat::CurrentFolder();
  if (here.empty() || here == folder) return "";
  return plat::StatFile(FileIn(here), false).kind != plat::FileKind::Missing ? FileIn(here) : "";
}

// --- Reading -------------------------------------------------------------------------------

bool SettingsInRange(const uint32_t* s) {
  auto volumeOk = [](uint32_t w) { return static_cast<int32_t>(w) >= 0 && w <= 10; };
  return s[kSettingResolution] <= 2 && s[kSettingColourDepth] <= 4 &&
         volumeOk(s[kSettingSoundVolume]) && volumeOk(s[kSettingMusicVolume]);
}

// nullptr when the file was taken, else why it was refused.
const char* ReadAndCheck(FILE* file) {
  // The image is taken over only when it was read whole, so a cut file leaves nothing behind.
  ScoreFileImage read;
  // A null stream is refused in the same way as a short one.
  if (file == nullptr || std::fread(&read, sizeof read, 1, file) != 1) return "cut short";
  // From here on a refusal leaves data of the file in S.image, and further down in the working
  // copies too. Both callers therefore call ResetScoreFile after one.
  S.image = read;
  // An unsound game block was read whole: no game to continue, but the scores still count.
  if (S.gameStateReadHook != nullptr && S.gameStateReadHook(file) == kGameBlockRefused)
    return "the saved game is cut or damaged";
  // The closing tag is read from where the hook stopped, so the read hook must consume exactly the
  // bytes its write counterpart produced.
  char tag[formats::kScoreFileTagSize];
  if (std::fread(tag, sizeof tag, 1, file) != 1) return "cut short";
  // The image's second tag is overwritten with the expected text and serves as the reference for
  // both comparisons below.
  WriteTag(S.image.tag2);
  if (std::strncmp(S.image.tag, S.image.tag2, sizeof tag) != 0 ||
      std::strncmp(tag, S.image.tag2, sizeof tag) != 0)
    return "not a score file";
  if (!SettingsInRange(S.image.settings)) return "a setting out of range";

  std::memcpy(S.settings, S.image.settings, sizeof S.settings);
  // This must follow the copy above, as it looks for the id in S.settings.
  MakeInstallIdIfMissing();
  std::memcpy(S.controlBindings, S.image.bindings, sizeof S.controlBindings);

  for (int t = 0; t < kScoreTables; ++t) {
    for (int r = 0; r < kScoreRows; ++r) {
      HighScoreEntry& e = S.image.tables[t][r];
      e.name[kNameSize - 1] = '\0';  // a name must end inside its field
      // One bad row refuses the whole file, even though earlier rows have already been copied.
      if (!IsScoreEntryValid(&e)) return "a score fails its check";
      S.highScoreTables[t][r] = e;
    }
  }

  // Positions 0 and 1 both read the first stored name, so after a load the current player is the
  // first one. An empty name takes the default for its position.
  for (int position = 0; position <= kPlayerNames; ++position) {
    char* name = S.image.playerNames[position == 0 ? 0 : position - 1];
    name[kNameSize - 1] = '\0';
    if (name[0] != '\0')
      CopyName(NameAt(position), name, kNameSize - 1);
    else
      CopyName(NameAt(position), LoadResourceString(kDefaultNameStrings[position]),
               kDefaultNameLength);
  }
  return nullptr;
}

// The number of a kept refused file of `name` ("NAME.bad" is 0, "NAME.bad.N" is N), or -1.
long RefusedNumber(const std::string& entry, const std::string& name) {
  const std::string base = name + kRefusedSuffix;
  if (entry == base) return 0;
  if (entry.size() <= base.size() + 1 || entry.compare(0, base.size() + 1, base + ".") != 0)
    return -1;
  long n = 0;
  // Digits only. The limit is tested before each multiplication, so the largest result is
  // 1000000009, which fits a 32-bit long. "TUMBCROP.SCO.bad.12" gives 12.
  for (size_t i = base.size() + 1; i < entry.size(); ++i) {
    if (entry[i] < '0' || entry[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (entry[i] - '0');
  }
  return n;
}

// A refused file moves aside under the next free number, so that no refused file replaces
// another; beyond the newest few, the oldest are removed. false when it could not be moved.
bool KeepRefusedFile(const std::string& folder, std::string* keptAs, std::string* why) {
  std::vector<std::string> entries;
  // An unreadable folder counts as holding no refused files. Numbering then starts at 0, and the
  // attempts below step past names already taken.
  if (!plat::ListFolder(folder, &entries)) entries.clear();
  std::vector<long> numbers;
  for (const std::string& e : entries)
    if (long n = RefusedNumber(e, kScoreFileName); n >= 0) numbers.push_back(n);
  std::sort(numbers.begin(), numbers.end());
  const std::string base = FileIn(folder) + kRefusedSuffix;
  auto nameOf = [&](long n) { return n == 0 ? base : base + "." + std::to_string(n); };
  long next = numbers.empty() ? 0 : numbers.back() + 1;
  bool moved = false;
  // A name may have been taken since the listing, so up to eight are tried. The increment also
  // runs after the successful attempt, which is why the name used is next - 1.
  for (int attempt = 0; attempt < 8 && !moved; ++attempt, ++next)
    moved = plat::MoveWithoutReplacing(FileIn(folder), nameOf(next), why);
  if (!moved) return false;
  *keptAs = nameOf(next - 1);
  // The numbers are those found before the move, in rising order, so the new file counts as one of
  // the kept ones. With 0 to 4 present, the new file becomes 5 and only 0 is removed.
  for (size_t i = 0; i + kRefusedCopies <= numbers.size(); ++i) plat::RemoveFile(nameOf(numbers[i]));
  return true;
}

// One line for a refused file; one that stays in the save folder is never saved over.
void Refuse(const std::string& path, const std::string& saveFolder, const std::string& reason) {
  const std::string folder = path.substr(0, path.rfind('/'));
  std::string keptAs, why;
  if (KeepRefusedFile(folder, &keptAs, &why)) {
    Report(path + " refused (" + reason + "); kept as " + keptAs);
    return;
  }
  // A file left in another folder is not where saves go, so it does not block them.
  if (folder == saveFolder) S.keepOff = true;
  Report(path + " refused (" + reason + "); left as it is (" + why + ")");
}

// --- Writing -------------------------------------------------------------------------------

bool WriteScoreFile(FILE* file) {
  // The order is image, game block, tag, just as ReadAndCheck expects. Because the tag comes last,
  // a file cut anywhere before its end fails to load.
  char tag[formats::kScoreFileTagSize];
  WriteTag(tag);
  bool ok = std::fwrite(&S.image, sizeof S.image, 1, file) == 1;
  if (ok && S.gameStateWriteHook != nullptr) ok = S.gameStateWriteHook(file) != 0;
  return ok && std::fwrite(tag, sizeof tag, 1, file) == 1;
}

}  // namespace

// Changes only the working bindings. Slots past the defaults keep their values, and the image
// follows at the next save.
void RestoreDefaultBindings() {
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < kDefaultBindingSlots; ++s) S.controlBindings[p][s] = kDefaultBindings[p][s];
}

void ResetScoreFile() {
  uint32_t kept[4];
  // These four words outlive a reset. They must be saved before the image is cleared and put back
  // after the defaults, and they come from the image, not from S.settings.
  std::memcpy(kept, S.image.settings + kSettingBestLevel0, sizeof kept);
  std::memset(S.highScoreTables, 0, sizeof S.highScoreTables);
  S.image = ScoreFileImage{};
  WriteTag(S.image.tag);
  WriteTag(S.image.tag2);
  S.image.version = formats::kScoreFileVersion;
  std::memcpy(S.image.settings, kDefaultSettings, sizeof kDefaultSettings);
  std::memcpy(S.image.settings + kSettingBestLevel0, kept, sizeof kept);
  std::memcpy(S.settings, S.image.settings, sizeof S.settings);

  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < kDefaultBindingSlots; ++s) S.image.bindings[p][s] = kDefaultBindings[p][s];
  std::memcpy(S.controlBindings, S.image.bindings, sizeof S.controlBindings);

  for (int position = 0; position <= kPlayerNames; ++position)
    CopyName(NameAt(position), LoadResourceString(kDefaultNameStrings[position]),
             kDefaultNameLength);
  MakeInstallIdIfMissing();
}

// Gives 1 when the stream was taken, or 0 with the defaults in place. The stream stays open and
// belongs to the caller, and nothing is moved aside or reported.
int LoadScoreFileFromStream(FILE* file) {
  ResetScoreFile();
  if (ReadAndCheck(file) == nullptr) return 1;
  ResetScoreFile();
  return 0;
}

int LoadScoreFile() {
  const std::string folder = SaveFolder();
  ResetScoreFile();
  // An earlier refusal no longer counts, since this load judges the file again.
  S.keepOff = false;
  // The lock of the save folder is held by now, so a temporary there is no other copy's.
  if (!folder.empty()) plat::RemoveLeftoverTemporaries(folder, kScoreFileName);
  const std::string path = FileToRead(folder);
  if (path.empty()) return 0;
  int error = 0;
  FILE* file = plat::OpenFileForReading(path, &error);
  if (file == nullptr) {
    Refuse(path, folder, "cannot be opened: " + plat::OpenFailureText(error));
    return 0;
  }
  const char* refusal = ReadAndCheck(file);
  std::fclose(file);
  if (refusal == nullptr) return 1;
  // The refusal text is a string literal, so it remains valid after the stream is closed and the
  // state reset.
  ResetScoreFile();
  Refuse(path, folder, refusal);
  return 0;
}

void SaveScoreFile() {
  // Counted before the early returns below, so this is the number of attempts, including those
  // that write nothing.
  ++S.saves.count;
  S.saves.resolution = S.settings[kSettingResolution];
  S.saves.colourDepth = S.settings[kSettingColourDepth];

  WriteTag(S.image.tag);
  WriteTag(S.image.tag2);
  S.image.version = formats::kScoreFileVersion;
  std::memcpy(S.image.tables, S.highScoreTables, sizeof S.image.tables);
  std::memcpy(S.image.settings, S.settings, sizeof S.image.settings);
  std::memcpy(S.image.bindings, S.controlBindings, sizeof S.image.bindings);
  // The current name has no field of its own in the file, so it is lost unless it is also among
  // the stored names.
  std::memcpy(S.image.playerNames, S.playerNames, sizeof S.image.playerNames);
  const std::string folder = SaveFolder();
  if (folder.empty()) {
    Report(std::string("cannot save ") + kScoreFileName +
           ": no folder takes it (the current folder is read-only, and neither XDG_DATA_HOME "
           "nor HOME gives a data folder)");
    return;
  }
  const std::string path = FileIn(folder);
  if (S.keepOff) {
    Report("not saved: " + path + " was refused and is left as it is");
    return;
  }
  std::string why;
  // The mode lets only the owner read and write the file. A failure is reported on stderr, and the
  // caller gets no result.
  if (!plat::ReplaceFile(path, WriteScoreFile, &why, 0600))
    Report("cannot save " + path + ": " + why);
}

const char* ChooseScoreFileFolder() {
  if (!S.folderChosen) {
    // Set before the search, so the choice is made once even if no folder is found, and later
    // calls do not probe the disk again.
    S.folderChosen = true;
    const std::string folder = PickFolder();
    // A path that does not fit with its final zero is left out whole, not cut to a different
    // folder.
    if (folder.size() < sizeof S.folder) std::memcpy(S.folder, folder.c_str(), folder.size() + 1);
  }
  return S.folder;
}

const char* ScoreFileFolder() { return S.folder; }

uint32_t ScoreEntryChecksumA(const HighScoreEntry* entry) {
  char text[96];
  // Name and score as text, such as "AB 1200" for a name AB and a score of 1200. The precision
  // stops the read inside the name field even if it has no final zero.
  std::snprintf(text, sizeof text, "%.*s %d", kNameSize - 1, entry->name, entry->score);
  return TextChecksum(text, formats::kScoreChecksumKeyA);
}

uint32_t ScoreEntryChecksumB(const HighScoreEntry* entry) {
  char text[96];
  // Also covers the two guard words, so they must be set before this is computed.
  std::snprintf(text, sizeof text, "%.*s %d %x %x", kNameSize - 1, entry->name, entry->score,
                entry->guardA, entry->guardB);
  return TextChecksum(text, formats::kScoreChecksumKeyB);
}

int IsScoreEntryValid(const HighScoreEntry* entry) {
  if (entry->score < 0) return 0;
  // A score of 0 marks an empty row, which needs no checksums. This is what lets zero-filled
  // tables pass.
  if (entry->score == 0) return 1;
  return entry->checksumA == ScoreEntryChecksumA(entry) &&
         entry->checksumB == ScoreEntryChecksumB(entry);
}

int FindScoreRank(int table, int32_t score, int* row) {
  *row = kScoreRows;
  if (table < 0 || table >= kScoreTables) return 0;
  for (int r = 0; r < kScoreRows; ++r) {
    // Relies on rows sorted from high to low. The strict comparison puts an equal score below the
    // older one: among 500, 300, 300, 0, a new 300 takes row 3. A score of 0 never ranks, as empty
    // rows hold 0 too.
    if (S.highScoreTables[table][r].score < score) {
      *row = r;
      return 1;
    }
  }
  return 0;
}

int InsertScore(int table, int32_t score) {
  int row = 0;
  if (!FindScoreRank(table, score, &row)) return 0;
  HighScoreEntry* rows = S.highScoreTables[table];
  // Moves the rows from the new rank down by one and drops the last. When the last row itself is
  // taken, the size is 0 and nothing moves.
  std::memmove(rows + row + 1, rows + row, (kScoreRows - 1 - row) * sizeof *rows);
  HighScoreEntry& e = rows[row];
  e = HighScoreEntry{};
  CopyName(e.name, S.currentPlayerName, kNameSize - 1);
  e.score = score;
  e.guardA = formats::kScoreGuardA;
  e.guardB = formats::kScoreGuardB;
  // The checksums come last because they read the fields set above.
  e.checksumA = ScoreEntryChecksumA(&e);
  e.checksumB = ScoreEntryChecksumB(&e);
  // 2 stands for a new best score and 4 for any lower rank; 0 above means the score found no
  // place.
  return row == 0 ? 2 : 4;
}

void ClearScoreTable(int table) {
  if (table < 0 || table >= kScoreTables) return;
  // Zero-filled rows count as valid empty ones. Clearing the image too keeps both copies equal,
  // but the file changes only at the next save.
  std::memset(S.highScoreTables[table], 0, sizeof S.highScoreTables[table]);
  std::memset(S.image.tables[table], 0, sizeof S.image.tables[table]);
}

const ScoreFileSaves& ScoreFileSaveLog() { return S.saves; }

}  // namespace tc
