// The SPR24 picture writer of the data tools. Transparency is always carried by masks (the key
// colour never appears in an opaque pixel), the file is laid out with the reader's format
// constants, and every file is parsed back by the game's reader and compared before it replaces
// anything on disk. The same picture always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tc {

inline constexpr uint32_t kSpr24DefaultKey = 0x00FF00FFu;
inline constexpr int32_t kSpr24StripBorder = 4;    // cell margin of a JPEG strip
inline constexpr int32_t kFieldPictureMargin = 2;  // transparent ring of a field picture

struct Spr24Picture {
  int32_t width = 0, height = 0;  // layout pixels, the same for every frame
  int32_t xOffset = 0, yOffset = 0;
  uint32_t key = kSpr24DefaultKey;  // 0x00RRGGBB
  bool jpegStrip = false;           // store the frames as one JPEG strip (else raw RGB)
  int32_t quality = 92;             // JPEG quality, 1..100
  // 1..256 frames of width x height x 4 bytes R, G, B, A; alpha >= 128 is opaque.
  std::vector<std::vector<uint8_t>> frames;
};

// Field and stone pictures: offsets 0 and the outer kFieldPictureMargin pixels of every frame
// made transparent, since scaling turns the outer ring of a picture into the key.
void MakeFieldPicture(Spr24Picture* picture);

// The file image, or empty with the reason in *error: a bad picture, a strip too wide for JPEG,
// or an opaque pixel that the stored JPEG decodes to the key colour.
std::vector<uint8_t> BuildSpr24File(const Spr24Picture& picture, std::string* error);

// Reads image with the game's reader and compares header, masks and frames with what picture
// asks for (JPEG frames against the strip's own decode); "" when they agree, else the first
// difference.
std::string CompareSpr24File(const std::vector<uint8_t>& image, const Spr24Picture& picture);

// Builds and checks the image, replaces path with it atomically and reads the file back; true,
// or false with the reason in *error.
bool WriteSpr24File(const char* path, const Spr24Picture& picture, std::string* error);

}  // namespace tc
