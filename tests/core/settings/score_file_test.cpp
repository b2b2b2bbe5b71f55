/*
 * Checks how the score file is saved, loaded and refused, by comparing its raw bytes and the
 * global gScoreFile after a load. Most tests save a known state, change bytes at offsets taken
 * from the fixture, write the file back and load it again. A load returns 1 when it accepts the
 * file; otherwise it returns 0, leaves defaults in gScoreFile and tries to move the file to a
 * ".bad" name. The game-state hooks are shared static state, so they have to be installed before a
 * save or load that should include the game's block, and a special read result has to be set after
 * that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/score_file.h"
#include "tests/core/settings/score_fixture.h"

namespace tc::test {
namespace {

// The length is passed because the literal holds NULs; without it the string would end after the
// eight letters and lose its padding.
const std::string kTag("TUMBCROP\0\0\0\0\0\0\0\0", 16);

// Takes all 16 bytes, NULs included, so a comparison with kTag covers the padding too. The caller
// makes sure that at + 16 lies within b.
std::string TagAt(const Bytes& b, size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 16);
}

// Everything ResetScoreFile promises, with the best-level words it should have kept.
void ExpectDefaults(const uint32_t (&kept)[4]) {
  // Words 0 to 9. The 0 at the install id's place is a filler that is never compared.
  const uint32_t defaults[10] = {2, 2, 1, 1, 1, 1, 1, 0, 0, 0};
  for (int w = 0; w < 10; ++w) {
    // The id is made anew when defaults are set, so it has no fixed value and is only tested for
    // not being 0 below.
    if (w == kSettingInstallId) continue;
    EXPECT_EQ(gScoreFile.settings[w], defaults[w]) << "word " << w;
  }
  EXPECT_NE(gScoreFile.settings[kSettingInstallId], 0u) << "an install id is made";
  // Words 10 to 13 hold the best levels and a spare word, which a refused file can still pass on.
  for (int w = 0; w < 4; ++w) EXPECT_EQ(gScoreFile.settings[10 + w], kept[w]) << "word " << 10 + w;
  for (int w = 14; w < kSettingsWords; ++w) ASSERT_EQ(gScoreFile.settings[w], 0u) << "word " << w;
  // The default names alternate by position, Player 1 at 0 and 2, Player 2 at 1 and 3, and the
  // current name equals name 0.
  EXPECT_STREQ(gScoreFile.currentPlayerName, "Player 1");
  EXPECT_STREQ(gScoreFile.playerNames[0], "Player 1");
  EXPECT_STREQ(gScoreFile.playerNames[1], "Player 2");
  EXPECT_STREQ(gScoreFile.playerNames[2], "Player 1");
  EXPECT_STREQ(gScoreFile.playerNames[3], "Player 2");
  for (int t = 0; t < kScoreTables; ++t)
    for (int r = 0; r < kScoreRows; ++r) ASSERT_EQ(gScoreFile.highScoreTables[t][r].score, 0);
  EXPECT_EQ(gScoreFile.controlBindings[0][0].device, 1u) << "default bindings";
  EXPECT_EQ(gScoreFile.controlBindings[1][5].device, 1u);
  EXPECT_EQ(gScoreFile.controlBindings[0][6].device, 0u) << "only six slots per player are bound";
}

TEST_F(TempFolderTest, NoFileGivesDefaultsAndTheFirstSaveMakesIt) {
  EXPECT_EQ(LoadScoreFile(), 0);
  ExpectDefaults({0, 0, 0, 0});
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{}) << "nothing is written by a load";

  SaveScoreFile();  // no game-state hook: image and tag only
  Bytes b = ReadBytes(Path("TUMBCROP.SCO"));
  // Without a write hook there is no game block, so the file is 5256 + 16 = 5272 bytes and the
  // closing tag directly follows the image.
  ASSERT_EQ(b.size(), kImageSize + kTagSize);
  EXPECT_EQ(TagAt(b, 0), kTag);
  EXPECT_EQ(GetWord(b, 16), 1u) << "version";
  // The second tag sits between the four names, which end at 1400 + 4 * 40 = 1560, and the score
  // tables, which start at 1576.
  EXPECT_EQ(TagAt(b, 1560), kTag);
  EXPECT_EQ(TagAt(b, kImageSize), kTag);
  EXPECT_EQ(GetWord(b, SettingAt(kSettingResolution)), 2u);
  EXPECT_EQ(GetWord(b, SettingAt(kSettingInstallId)), gScoreFile.settings[kSettingInstallId]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + StoredNameAt(1))), "Player 2");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO"});
}

TEST_F(TempFolderTest, FileRoundTripsEveryRecord) {
  GameState::Install();
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so a block
  // shifted by a few bytes would not compare equal.
  for (size_t i = 0; i < kGameStateSize; ++i) GameState::toWrite[i] = static_cast<uint8_t>(i * 7);
  SetKnownState();
  SaveScoreFile();

  // Copies are taken because Restart resets gScoreFile, which would leave nothing to compare the
  // loaded records with.
  uint32_t settings[kSettingsWords];
  ControlBinding bindings[2][16];
  char names[kPlayerNames][kNameSize];
  HighScoreEntry tables[kScoreTables][kScoreRows];
  std::memcpy(settings, gScoreFile.settings, sizeof settings);
  std::memcpy(bindings, gScoreFile.controlBindings, sizeof bindings);
  std::memcpy(names, gScoreFile.playerNames, sizeof names);
  std::memcpy(tables, gScoreFile.highScoreTables, sizeof tables);

  Bytes b = ReadBytes(Path("TUMBCROP.SCO"));
  ASSERT_EQ(b.size(), kFileSize);
  EXPECT_TRUE(std::equal(GameState::toWrite.begin(), GameState::toWrite.end(),
                         b.begin() + kImageSize))
      << "the game-state block follows the image";
  EXPECT_EQ(TagAt(b, kFileSize - kTagSize), kTag);

  Restart();
  // The hooks must be in place before the load, so that it hands the block to GameState::Read,
  // whose copy is compared below.
  GameState::Install();
  ASSERT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(std::memcmp(settings, gScoreFile.settings, sizeof settings), 0);
  EXPECT_EQ(gScoreFile.settings[kSettingInstallId], 0x12345678u) << "a stored install id is kept";
  EXPECT_EQ(std::memcmp(bindings, gScoreFile.controlBindings, sizeof bindings), 0);
  EXPECT_EQ(std::memcmp(names, gScoreFile.playerNames, sizeof names), 0);
  EXPECT_EQ(std::memcmp(tables, gScoreFile.highScoreTables, sizeof tables), 0);
  // SetKnownState leaves "Bob" as the current name, so "Ann" can only come from stored name 0.
  EXPECT_STREQ(gScoreFile.currentPlayerName, "Ann") << "the current name is name 0";
  EXPECT_EQ(GameState::read, GameState::toWrite);
  // The scores were inserted as 500, 900, 300; row 0 holds the highest.
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900);
  EXPECT_STREQ(gScoreFile.highScoreTables[0][0].name, "Bob");
}

// A saved file of the known state, edited one way; the load must give defaults (keeping the
// file's best levels only when its image was read whole) and move the file to ".bad".
struct RefusalCase {
  const char* name;
  // Changes the file's bytes in place and may also shorten them.
  std::function<void(Bytes&)> edit;
  // Makes GameState::Read report a refused block, although the bytes themselves are whole.
  bool hookRefuses;
  // Chooses the best-level words expected after the refusal: 7, 8, 9, 4 from the file, or zeros.
  bool imageRead;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class KnownFileTest : public TempFolderTest {
 protected:
  // The bytes of a saved known state; the records are then back to their start values.
  Bytes SaveKnownFile() {
    // Installed before the save, so that the file includes the game block and has its full
    // kFileSize bytes.
    GameState::Install();
    SetKnownState();
    SaveScoreFile();
    Bytes b = ReadBytes(Path("TUMBCROP.SCO"));
    Restart();
    // Installed once more for the load the caller is about to make. This also sets the read result
    // back to sound.
    GameState::Install();
    return b;
  }
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class ScoreRefusalTest : public KnownFileTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ScoreRefusalTest, RefusedFileLeavesDefaultsAndIsKeptAside) {
  const RefusalCase& c = GetParam();
  Bytes b = SaveKnownFile();
  ASSERT_EQ(b.size(), kFileSize);
  c.edit(b);
  WriteBytes(Path("TUMBCROP.SCO"), b);
  // Has to come after SaveKnownFile, whose Install call sets the result back to kGameBlockSound.
  GameState::readResult = c.hookRefuses ? kGameBlockRefused : kGameBlockSound;

  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadScoreFile(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  if (c.imageRead)
    ExpectDefaults({7, 8, 9, 4});
  else
    ExpectDefaults({0, 0, 0, 0});
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO.bad"});
  // The file set aside must hold the edited bytes unchanged.
  EXPECT_EQ(ReadBytes(Path("TUMBCROP.SCO.bad")), b);
  EXPECT_NE(err.find("refused"), std::string::npos) << err;
}

// Toggles the lowest bit, so the byte changes whatever its value was.
void Flip(Bytes& b, size_t at) { b[at] ^= 0x01; }

// Offsets within a 92-byte entry: the name at 0, the score at 40, a guard at 76. Table 3, row 9
// starts at 1576 + 92 * 39 = 5164 and ends at 5256, the end of the image. ShortImage is one byte
// short of a whole image, so no best levels are kept, while ShortGameState has the image but just
// 100 bytes of the block, which GameState::Read reports as refused. ShortTrailingTag leaves 7 of
// the tag's 16 bytes, and TrailingTag changes its fifth letter.
INSTANTIATE_TEST_SUITE_P(
    Edits, ScoreRefusalTest,
    ::testing::Values(
        RefusalCase{"ColourDepth5", [](Bytes& b) { PutWord(b, SettingAt(1), 5); }, false, true},
        RefusalCase{"Resolution3", [](Bytes& b) { PutWord(b, SettingAt(0), 3); }, false, true},
        RefusalCase{"SoundVolumeNegative",
                    [](Bytes& b) { PutWord(b, SettingAt(4), 0xFFFFFFFFu); }, false, true},
        RefusalCase{"MusicVolume11", [](Bytes& b) { PutWord(b, SettingAt(5), 11); }, false, true},
        RefusalCase{"EditedName", [](Bytes& b) { Flip(b, EntryAt(0, 0)); }, false, true},
        RefusalCase{"EditedScore", [](Bytes& b) { Flip(b, EntryAt(0, 1) + 40); }, false, true},
        RefusalCase{"EditedGuard", [](Bytes& b) { Flip(b, EntryAt(0, 2) + 76); }, false, true},
        RefusalCase{"NegativeScoreInAnEmptyRow",
                    [](Bytes& b) { PutWord(b, EntryAt(0, 6) + 40, 0xFFFFFFFFu); }, false, true},
        RefusalCase{"UncheckedScoreInTable3",
                    [](Bytes& b) { PutWord(b, EntryAt(3, 9) + 40, 1); }, false, true},
        RefusalCase{"EmptyFile", [](Bytes& b) { b.clear(); }, false, false},
        RefusalCase{"ShortImage", [](Bytes& b) { b.resize(kImageSize - 1); }, false, false},
        RefusalCase{"ShortGameState", [](Bytes& b) { b.resize(kImageSize + 100); }, false, true},
        RefusalCase{"NoTrailingTag", [](Bytes& b) { b.resize(kFileSize - kTagSize); }, false,
                    true},
        RefusalCase{"ShortTrailingTag", [](Bytes& b) { b.resize(kFileSize - 9); }, false, true},
        RefusalCase{"FirstTag", [](Bytes& b) { b[0] = 'X'; }, false, true},
        RefusalCase{"TrailingTag", [](Bytes& b) { Flip(b, kFileSize - 12); }, false, true},
        RefusalCase{"HookRefuses", [](Bytes&) {}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Edits the checks let through, and what the load makes of them.
struct AcceptCase {
  const char* name;
  std::function<void(Bytes&)> edit;
  // Runs after the load and looks at what it left in gScoreFile.
  std::function<void()> check;
};

void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class ScoreAcceptTest : public KnownFileTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(ScoreAcceptTest, EditIsAccepted) {
  const AcceptCase& c = GetParam();
  Bytes b = SaveKnownFile();
  c.edit(b);
  WriteBytes(Path("TUMBCROP.SCO"), b);
  EXPECT_EQ(LoadScoreFile(), 1);
  c.check();
  // No ".bad" name may appear, so the accepted file stayed where it was.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO"});
}

// Writes no terminating NUL. A short text relies on the zeros already in the field, and 40 letters
// fill a name field to its last byte. The text must fit within b.
void PutText(Bytes& b, size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

INSTANTIATE_TEST_SUITE_P(
    Edits, ScoreAcceptTest,
    ::testing::Values(
        AcceptCase{"SecondTagIsIgnored", [](Bytes& b) { b[1560] = 'X'; },
                   [] { EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900); }},
        AcceptCase{"VersionIsIgnored", [](Bytes& b) { PutWord(b, 16, 9); }, [] {}},
        AcceptCase{"TagComparesUpToItsEnd",
                   [](Bytes& b) {
                     // The tag's letters end with a NUL at byte 8. Byte 9 here and byte 14 of the
                     // trailing tag below lie behind it, where the comparison no longer looks.
                     b[9] = 'x';
                     b[kFileSize - 2] = 'y';
                   },
                   [] {}},
        AcceptCase{"OnlyFourWordsAreChecked", [](Bytes& b) { PutWord(b, SettingAt(9), 7); },
                   [] { EXPECT_EQ(gScoreFile.settings[kSettingDifficulty], 7u); }},
        AcceptCase{"EmptyRowIsNeverTested",
                   [](Bytes& b) { PutText(b, EntryAt(0, 5), "Mallory"); },
                   [] { EXPECT_STREQ(gScoreFile.highScoreTables[0][5].name, "Mallory"); }},
        AcceptCase{"ZeroInstallIdIsMade", [](Bytes& b) { PutWord(b, SettingAt(8), 0); },
                   [] { EXPECT_NE(gScoreFile.settings[kSettingInstallId], 0u); }},
        AcceptCase{"EmptyNamesTakeTheirPositionsDefault",
                   [](Bytes& b) {
                     // A 0 in the first byte makes the name empty even though its other letters
                     // are still stored.
                     b[StoredNameAt(0)] = 0;
                     b[StoredNameAt(3)] = 0;
                   },
                   [] {
                     // The current name is taken from name 0 after that has received its default.
                     EXPECT_STREQ(gScoreFile.currentPlayerName, "Player 1");
                     EXPECT_STREQ(gScoreFile.playerNames[0], "Player 1");
                     // A name that is not empty keeps its stored value beside the replaced ones.
                     EXPECT_STREQ(gScoreFile.playerNames[1], "Bob");
                     EXPECT_STREQ(gScoreFile.playerNames[3], "Player 2");
                   }},
        AcceptCase{"UnterminatedPlayerNameIsCut",
                   [](Bytes& b) { PutText(b, StoredNameAt(2), std::string(40, 'Z')); },
                   [] { EXPECT_EQ(std::string(gScoreFile.playerNames[2]), std::string(39, 'Z')); }},
        AcceptCase{"UnterminatedEntryNameIsCut",
                   [](Bytes& b) {
                     HighScoreEntry e{};
                     std::memset(e.name, 'Q', kNameSize - 1);
                     // Row 3 is the first empty row below 900, 500 and 300, so a score of 100
                     // keeps the table in falling order.
                     e.score = 100;
                     e.guardA = 1;
                     e.guardB = 2;
                     // Worked out once the score and guards are set and while the name still ends
                     // in a NUL, so the checksums belong to the 39-letter name that the load ends
                     // up with.
                     e.checksumA = ScoreEntryChecksumA(&e);
                     e.checksumB = ScoreEntryChecksumB(&e);
                     e.name[kNameSize - 1] = 'Q';  // the 40th byte: no NUL in the field
                     std::memcpy(b.data() + EntryAt(0, 3), &e, sizeof e);
                   },
                   [] {
                     EXPECT_EQ(std::string(gScoreFile.highScoreTables[0][3].name), std::string(39, 'Q'));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempFolderTest, EveryRefusedFileIsKeptUnderItsOwnNameUpToTheNewestFive) {
  // Shares the prefix but has no number at its end, so it must neither count towards the five nor
  // be removed.
  WriteText(Path("TUMBCROP.SCO.bad.x"), "not one of ours");
  for (int n = 0; n < 7; ++n) {
    // A few bytes of text are far less than the 5256 of an image, hence "cut short" in the
    // message.
    WriteText(Path("TUMBCROP.SCO"), "refused file " + std::to_string(n));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadScoreFile(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    // The first file gets the plain ".bad" name, and later ones get .1 to .6 in the order they
    // were refused.
    const std::string kept = n == 0 ? "TUMBCROP.SCO.bad" : "TUMBCROP.SCO.bad." + std::to_string(n);
    EXPECT_EQ(err, "tumblecrop: " + Path("TUMBCROP.SCO") + " refused (cut short); kept as " +
                       Path(kept) + "\n");
    const std::string text = "refused file " + std::to_string(n);
    EXPECT_EQ(ReadBytes(Path(kept)), Bytes(text.begin(), text.end()));
  }
  // Seven files were refused and five remain: ".bad" and ".bad.1", the two oldest, are gone.
  EXPECT_EQ(FolderEntries(),
            (std::vector<std::string>{"TUMBCROP.SCO.bad.2", "TUMBCROP.SCO.bad.3",
                                      "TUMBCROP.SCO.bad.4", "TUMBCROP.SCO.bad.5",
                                      "TUMBCROP.SCO.bad.6", "TUMBCROP.SCO.bad.x"}));
  SaveScoreFile();
  EXPECT_EQ(LoadScoreFile(), 1) << "the next save makes a fresh file";
}

TEST_F(KnownFileTest, UnsoundSavedGameKeepsTheScoresAndSettings) {
  Bytes b = SaveKnownFile();
  WriteBytes(Path("TUMBCROP.SCO"), b);
  // An unsound block differs from a refused one: the load still returns 1 and keeps everything
  // read from the image. It is set after SaveKnownFile, which resets the result.
  GameState::readResult = kGameBlockUnsound;
  EXPECT_EQ(LoadScoreFile(), 1);
  EXPECT_EQ(gScoreFile.highScoreTables[0][0].score, 900);
  EXPECT_EQ(gScoreFile.settings[kSettingBestLevel0], 7u);
  EXPECT_STREQ(gScoreFile.playerNames[1], "Bob");
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"TUMBCROP.SCO"}) << "the file is not refused";
}

// A score file that cannot be opened is refused like a damaged one: moved aside, never saved
// over, and named on stderr.
TEST_F(TempFolderTest, UnopenableFileIsRefusedAndNeverSavedOver) {
  // A folder under the score file's name cannot be opened as a file. The folder inside it shows
  // below that the move took the contents along.
  std::filesystem::create_directories(Path("TUMBCROP.SCO/inside"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadScoreFile(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(Path("TUMBCROP.SCO") + " refused (cannot be opened: Is a directory)"),
            std::string::npos) << err;
  ExpectDefaults({0, 0, 0, 0});
  EXPECT_TRUE(std::filesystem::is_directory(Path("TUMBCROP.SCO.bad/inside")));
  SaveScoreFile();
  // Once the folder has moved away the name is free, so this save writes a normal file of image
  // and tag.
  EXPECT_EQ(ReadBytes(Path("TUMBCROP.SCO")).size(), kImageSize + kTagSize);
}

TEST_F(TempFolderTest, RefusedFileThatCannotMoveIsLeftAndNotSavedOver) {
  WriteText(Path("TUMBCROP.SCO"), "refused");
  plat::FileFaults faults;
  // With renaming made to fail, the refused file has to stay under its own name, where a save
  // could overwrite it.
  faults.renameFails = true;
  InjectFileFaults(faults);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadScoreFile(), 0);
  SaveScoreFile();
  const std::string err = testing::internal::GetCapturedStderr();
  // One line comes from the load that refused the file and one from the save that declined to
  // replace it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("refused (cut short); left as it is"), std::string::npos) << err;
  EXPECT_NE(err.find("not saved: " + Path("TUMBCROP.SCO") + " was refused"), std::string::npos)
      << err;
  EXPECT_EQ(ReadBytes(Path("TUMBCROP.SCO")), Bytes({'r', 'e', 'f', 'u', 's', 'e', 'd'}));
}

TEST_F(TempFolderTest, OnlyARegularFileIsRead) {
  // Opening a pipe for reading normally waits for a writer, and here there is none, so a plain
  // open would hang the test.
  ASSERT_EQ(mkfifo(Path("TUMBCROP.SCO").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadScoreFile(), 0) << "a pipe of that name must not block the start";
  // Ends the capture; the text itself is not checked here.
  testing::internal::GetCapturedStderr();
  ExpectDefaults({0, 0, 0, 0});
}

}  // namespace
}  // namespace tc::test
