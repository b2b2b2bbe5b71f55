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

}  // namespace tc::formats
