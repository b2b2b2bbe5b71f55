// Every key, magic, tag and alphabet of the game's data formats, defined once: the game reads
// with these values and the data tools write with them, so the two can never disagree.
#pragma once

#include <cstdint>

namespace tc::formats {

// --- resource archive ("MFILE") -------------------------------------------------------------
inline constexpr char kArchiveMagic[] = "MFILE";
inline constexpr uint32_t kArchiveVersion = 0x100;
inline constexpr int kArchiveHeaderSize = 280;
inline constexpr int kArchiveEntrySize = 96;
inline constexpr int kArchiveNameSize = 64;
inline constexpr int kArchiveMaxEntries = 65536;
inline constexpr uint32_t kArchiveHashSeed = 0x71A416C3u;
// Directory scramble: byte i is XORed with the low byte of (i ^ key[i % 4]).
inline constexpr uint32_t kArchiveDirectoryKeys[4] = {0x5D3A9C17u, 0x2E81F46Bu, 0xB7C0552Du,
                                                       0x94E6137Fu};
// Sound files (".wac") are stored with every byte XORed with this byte.
inline constexpr uint8_t kSoundKeyByte = 0xA7;

// --- data container ("CDATA") ---------------------------------------------------------------
inline constexpr char kCDataMagic[] = "CDATA";
inline constexpr int kCDataHeaderSize = 20;
inline constexpr uint32_t kCDataModeStream = 1;           // position-keyed stream
inline constexpr uint32_t kCDataModeConstant = 0x10001;   // every byte XOR the key's low byte
// Mode-1 stream byte i: low byte of (i ^ (key >> kCDataStreamShifts[i % 4])).
inline constexpr int kCDataStreamShifts[4] = {0, 8, 16, 24};
// The key the data tools use for the game's text resources.
inline constexpr uint32_t kCDataDefaultKey = 0x6B2F93D1u;

// --- settings and score file ----------------------------------------------------------------
inline constexpr char kScoreFileTag[] = "TUMBCROP";  // followed by 8 zero bytes
inline constexpr int kScoreFileTagSize = 16;
inline constexpr uint32_t kScoreFileVersion = 1;
inline constexpr uint32_t kScoreGuardA = 0x3C91E5A7u;
inline constexpr uint32_t kScoreGuardB = 0xD2486B1Fu;
inline constexpr uint8_t kScoreChecksumKeyA = 0x5A;
inline constexpr uint8_t kScoreChecksumKeyB = 0xC3;

// --- score report ---------------------------------------------------------------------------
// Each byte becomes two letters: its low nibble from the first alphabet, then its high nibble
// from the second.
inline constexpr char kReportAlphabetLow[17] = "QWERTYUPASDFGHJK";
inline constexpr char kReportAlphabetHigh[17] = "ZXCVBNMLqwertyup";
// Stream byte at position p: seed byte (p % 4) XOR ((p * 0x9D) ^ (p >> 3) ^ 0x5B) & 0xFF.
inline constexpr uint32_t kReportPositionMul = 0x9D;
inline constexpr int kReportPositionShift = 3;
inline constexpr uint32_t kReportPositionXor = 0x5B;
// Where a report goes: the letters follow the address directly. The host is a reserved name
// until a score server exists.
inline constexpr char kReportAddress[] = "https://scores.example.org/tumblecrop/hisco.php?sc=";
inline constexpr char kReportSenderText[] = "Tumblecrop for Linux";  // at most 51 characters
inline constexpr uint32_t kReportSenderNumber = 102;                 // the program's version
inline constexpr uint32_t kReportSeedKey = 0x6B2D91E4u;  // mixed into the clock's seed

// --- game-state block (the game in progress, inside the score file) -----------------------
// Byte i is XORed with the low byte of
//   i ^ (i >> PositionShift) ^ ((key >> KeyShiftA) & KeyMaskA) ^ ((key >> KeyShiftB) & KeyMaskB),
// the shifts and masks taken from row i % 4 (a zero mask drops that copy of the key).
inline constexpr uint32_t kGameStateKey = 0xC7395E2Bu;
inline constexpr int kGameStatePositionShifts[4] = {5, 3, 7, 2};
inline constexpr int kGameStateKeyShiftsA[4] = {0, 8, 16, 24};
inline constexpr uint32_t kGameStateKeyMasksA[4] = {0xFF, 0xF7, 0x7F, 0xDF};
inline constexpr int kGameStateKeyShiftsB[4] = {7, 0, 3, 22};
inline constexpr uint32_t kGameStateKeyMasksB[4] = {0x50, 0x00, 0xA5, 0x8A};
// Bounds a loaded block's table indices must keep (tables the block refers to by number).
inline constexpr int32_t kGameStateHeroActions = 64;     // HeroAction, HeroQueuedAction
inline constexpr int32_t kGameStateEffectRecords = 1024; // BonusEffectGrid entries
inline constexpr int32_t kGameStateTips = 13;            // WantedTip, ShownTip: 0 none, 1..12
inline constexpr int32_t kGameStateAnimations = 1024;    // a cell's AnimId and QueuedAnim

// --- levels: the tuning file's level lines and the level scripts ---------------------------
inline constexpr char kTuningReadLevels[] = "READLEVELS";  // restarts the level table
inline constexpr char kTuningLevel[] = "LEVEL";            // value: the level's number
inline constexpr char kLevelScriptPath[] = "RES\\LEVELS\\LEVEL%.3d.SCC";  // level number
inline constexpr char kLevelCommentBegin[] = "COMMENTBEGIN";
inline constexpr char kLevelCommentEnd[] = "COMMENTEND";
inline constexpr char kLevelName[] = "NAME", kLevelMission[] = "MISSION";
inline constexpr char kLevelGoal[] = "GOAL";
inline constexpr char kLevelNumColors[] = "NUMCOLORS", kLevelNumAdds[] = "NUMADDS",
                      kLevelStepsToLowCoin[] = "STEPSTOLOWCOIN",
                      kLevelNewCoinValue[] = "NEWCOINVALUE";
inline constexpr char kLevelWildProb[] = "WILDPROB", kLevelStaticProb[] = "STATICPROB",
                      kLevelBombProb[] = "BOMBPROB", kLevelCoinsProb[] = "COINSPROB";
inline constexpr char kLevelGem[] = "GEM", kLevelStone[] = "STONE", kLevelNoWay[] = "NOWAY",
                      kLevelBonus[] = "BONUS";

// --- direct-colour pictures: the transparent pixel value of each screen format --------------
inline constexpr uint16_t kPictureKey555 = 0x7C1E;
inline constexpr uint16_t kPictureKey565 = 0xF81E;
inline constexpr uint32_t kPictureKey32 = 0x00FF00FEu;  // 24- and 32-bit screens, all 32 bits

// --- SPR24 pictures (".J24") ------------------------------------------------------------------
inline constexpr char kSpr24Magic[] = "SPR24";  // 8 bytes, NUL-padded
inline constexpr int32_t kSpr24Version = 1;
inline constexpr int32_t kSpr24BitsPerPixel = 24;
inline constexpr int kSpr24HeaderSize = 312;
inline constexpr int32_t kSpr24MaxFrames = 256;
inline constexpr int32_t kSpr24MaxBorder = 16;
inline constexpr int32_t kSpr24CellAlign = 8;  // JPEG strip cells are multiples of this
inline constexpr int32_t kSpr24CompressionRaw = 0, kSpr24CompressionStrip = 1;
inline constexpr int32_t kSpr24MaskShared = 1, kSpr24MaskPerFrame = 2;

// --- TGA pictures (true colour, uncompressed or run-length) -----------------------------------
inline constexpr int kTgaHeaderSize = 18;
inline constexpr uint8_t kTgaTypeTrueColour = 2, kTgaTypeRunLength = 10;
inline constexpr uint8_t kTgaTopToBottom = 0x20;  // image descriptor bit: first row is the top
inline constexpr int kTgaFooterSize = 26;         // two zero offsets, then the signature
inline constexpr char kTgaFooterSignature[] = "TRUEVISION-XFILE.";  // written with its NUL

// --- 8-bit pictures: IMMASK masks, SCREEN pictures, 8-bit BMP --------------------------------
inline constexpr char kMaskMagic[] = "IMMASK";  // 8 bytes, NUL-padded
inline constexpr int32_t kMaskVersion = 1;
inline constexpr int kMaskHeaderSize = 44;
inline constexpr char kScreenMagic[] = "SCREEN";  // at offset 1, with its NUL
inline constexpr int kScreenHeaderSize = 68;
inline constexpr int kScreenPaletteBytes = 768;
inline constexpr char kBmpMagic[] = "BM";
inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;
inline constexpr int kBmpColourTableBytes = 1024;  // 256 entries of B, G, R, 0

// --- depth buffers: "Z-BUFFER" images (u16 or, before conversion, f32 depths) and "Z-BUFFERS"
// sets of up to 64 u16 images. The magic fills a 16-byte field, NUL-terminated. Both headers hold
// the same 84-byte view block: f32 FocalX, FocalY, CentreX, CentreY, Matrix[12], u32 Reserved,
// f32 ZNear, ZFar, i32 OriginX, OriginY.
inline constexpr char kZBufferMagic[] = "Z-BUFFER";
inline constexpr char kZBufferSetMagic[] = "Z-BUFFERS";
inline constexpr int kZBufferMagicSize = 16;
inline constexpr int kZBufferHeaderSize = 108;
inline constexpr int kZBufferWidth = 16, kZBufferHeight = 20, kZBufferView = 24;  // i32, i32
inline constexpr int kZBufferSetHeaderSize = 128;
inline constexpr int kZBufferSetCount = 24, kZBufferSetView = 28;  // i32 Count at 24
inline constexpr int32_t kZBufferSetMaxCount = 64;
inline constexpr int kZBufferViewSize = 84;
inline constexpr uint16_t kDepthInvalid = 32768;  // a pixel without a valid depth

}  // namespace tc::formats
