/*
 * Turns frames, palettes and an optional colour cube into a sprite file and proves the result
 * before it reaches the disk. The contents are checked first, then copied into a sprite record
 * that the game's own packer brings into the wanted storage mode, and the record is laid out as
 * bytes. The comparison parses those bytes with the game's reader and holds them against the
 * contents. The reader works through global switches and a shared palette, which are set aside
 * during the parse. Failures travel as a text, where an empty string means success.
 */
#include "tools/sprite_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/file_layer.h"
#include "core/memory.h"
#include "core/rdc.h"
#include "graphics/frame_storage.h"
#include "graphics/palette/game_palette.h"
#include "graphics/sprite.h"
#include "graphics/sprite_file.h"
#include "graphics/sprite_format.h"
#include "tools/verified_write.h"

namespace tc {
namespace {

namespace f = formats;

constexpr int32_t kMaxSixBitComponent = 63;

// Writes the low byte first whatever the host's byte order, and needs no alignment: 0x0102 becomes
// 02 01.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A sprite record that releases whatever it holds.
struct OwnedSprite {
  // Zeroed at the start, because the destructor also runs when filling the record stopped early or
  // never began.
  Sprite s{};
  OwnedSprite() = default;
  // A copy would hold the same frame pointers, and both destructors would release them.
  OwnedSprite(const OwnedSprite&) = delete;
  OwnedSprite& operator=(const OwnedSprite&) = delete;
  ~OwnedSprite() { FreeSprite(&s); }
};

// The size in bytes that the cube must have once unpacked; 0 stands for no cube.
int32_t CubeCells(SpriteCube cube) {
  switch (cube) {
    case SpriteCube::k15Bit: return f::kSpriteCube15Bytes;
    case SpriteCube::k565: return f::kSpriteCube565Bytes;
    case SpriteCube::kNone: break;
  }
  return 0;
}

// Why the contents cannot be written as asked, or "".
std::string CheckContents(const SpriteFileContents& c) {
  // The checks run before anything is allocated, and the first one that fails gives the reason.
  // Later steps rely on them for their casts to int32_t.
  if (c.frames.empty()) return "a sprite needs at least one frame";
  if (c.frames.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return "too many frames";
  int64_t largest = 0;
  for (size_t i = 0; i < c.frames.size(); ++i) {
    const SpriteFileFrame& fr = c.frames[i];
    const std::string at = "frame " + std::to_string(i) + ": ";
    if (fr.width < 0 || fr.height < 0) return at + "negative width or height";
    // The product is taken in 64 bits, since 65536 x 65536 would not fit in 32. A width or height
    // of 0 is accepted and needs an empty pixel list.
    const int64_t size = int64_t{fr.width} * fr.height;
    if (size > std::numeric_limits<int32_t>::max()) return at + "too large";
    if (fr.pixels.size() != static_cast<uint64_t>(size))
      return at + "pixel count is not width x height";
    largest = std::max(largest, size);
  }
  if (c.palettes.empty()) return "a sprite needs at least one palette";
  for (size_t i = 0; i < c.palettes.size(); ++i) {
    const std::vector<uint8_t>& p = c.palettes[i];
    if (p.size() != static_cast<size_t>(f::kSpritePaletteSize))
      return "palette " + std::to_string(i) + " is not 768 bytes";
    // Six-bit components are expected back from the reader times 4: 63 becomes 252, while 64 would
    // give 256 and no longer fit in a byte.
    if (c.sixBitPalettes &&
        std::any_of(p.begin(), p.end(), [](uint8_t v) { return v > kMaxSixBitComponent; }))
      return "palette " + std::to_string(i) + " has a component above 63 for 6-bit storage";
  }
  const int32_t mode = c.storageMode;
  if (mode != f::kSpriteStorageRaw && mode != f::kSpriteStoragePacked &&
      mode != f::kSpriteStorageDelta)
    return "unknown storage mode " + std::to_string(mode);
  // One non-empty frame is enough here; raw storage also takes a sprite whose frames are all
  // empty.
  if (mode != f::kSpriteStorageRaw && largest < 1) return "packed storage needs pixels";
  if (mode == f::kSpriteStorageDelta) {
    if (c.frames.size() < 2) return "delta storage needs at least two frames";
    const SpriteFileFrame& first = c.frames[0];
    for (const SpriteFileFrame& fr : c.frames)
      if (fr.width != first.width || fr.height != first.height || fr.hotX != first.hotX ||
          fr.hotY != first.hotY)
        return "delta storage needs frames of one size and hot spot";
  }
  // This also refuses cells that come with no cube kind, because the expected count is then 0.
  if (c.cubeCells.size() != static_cast<size_t>(CubeCells(c.cube)))
    return "the colour cube has the wrong number of cells";
  return "";
}

// The frames as a raw sprite, then stored in the asked mode by the game's own packer.
bool StoreFrames(const SpriteFileContents& c, OwnedSprite& out) {
  // The record is first filled as a valid raw sprite, since the packer converts from the mode the
  // record states. On a failure the half-filled record is left to its owner's destructor.
  Sprite& s = out.s;
  const auto count = static_cast<int32_t>(c.frames.size());
  if (!AllocFrames(&s, count)) return false;
  s.frameCount = count;
  s.storageMode = f::kSpriteStorageRaw;
  s.lastDecoded = -1;
  for (int32_t i = 0; i < count; ++i) {
    const SpriteFileFrame& in = c.frames[i];
    SpriteFrame& fr = s.frames[i];
    fr.width = in.width;
    fr.height = in.height;
    fr.hotX = in.hotX;
    fr.hotY = in.hotY;
    fr.key = in.key;
    fr.unpackedSize = static_cast<int32_t>(in.pixels.size());
    // In raw storage both sizes are equal. The packer may change the stored size, so the file
    // builder reads it only after this function.
    fr.storedSize = fr.unpackedSize;
    // The record gets its own copy of the pixels, so packing leaves the caller's contents as they
    // are and these can serve for the comparison later.
    fr.pixels = static_cast<uint8_t*>(MemAlloc(in.pixels.size()));
    if (fr.pixels == nullptr) return false;
    // An empty vector may return a null pointer, which memcpy must not be given even for 0 bytes.
    if (!in.pixels.empty()) std::memcpy(fr.pixels, in.pixels.data(), in.pixels.size());
  }
  return SetSpriteStorage(s, c.storageMode) == 1;
}

// A block of literals only, 16 behind each zero control word: the reader always unpacks the
// cube, so one that does not pack must still be a valid block.
std::vector<uint8_t> LiteralBlock(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // Two control bytes for each started group of 16: 40 bytes make 3 groups and a block of 46.
  out.reserve(data.size() + (data.size() + 15) / 16 * 2);
  for (size_t i = 0; i < data.size(); i += 16) {
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
               data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), i + 16)));
  }
  return out;
}

// Without cells there is no block at all. A result of 0 or less from the packer selects the
// literal form, which is larger than its input, so the block's length says nothing about the
// cube's size.
std::vector<uint8_t> PackCube(const std::vector<uint8_t>& cells) {
  if (cells.empty()) return {};
  std::vector<uint8_t> block(cells.size());
  const int32_t n = RdcCompress(cells.data(), static_cast<int32_t>(cells.size()), block.data());
  if (n <= 0) return LiteralBlock(cells);
  block.resize(static_cast<size_t>(n));
  return block;
}

// The offset of the colour cube in a file of these contents.
size_t CubeOffset(const SpriteFileContents& c) {
  // The file runs header, frame records, palettes, cube, frame data. The builder sizes the file
  // with this sum and the comparison finds the cube by it, so it must change together with the
  // order in which the builder writes.
  return f::kSpriteHeaderSize + c.frames.size() * f::kSpriteFrameRecordSize +
         c.palettes.size() * f::kSpritePaletteSize;
}

// The reader's switches and shared palette, kept aside while a file is parsed for checking, so
// the check neither depends on nor disturbs the state of a running load.
class QuietReader {
 public:
  QuietReader()
      : remap_(gPalette.remapToGamePalette),
        cube_(gSprites.colourCubeOnLoad),
        sink_(gSprites.paletteSink) {
    // The switches were saved in the initialiser list, before the lines below clear them. The
    // palette is saved too, as parsing can overwrite it.
    std::memcpy(palette_, gSprites.palette, sizeof palette_);
    gPalette.remapToGamePalette = 0;
    gSprites.colourCubeOnLoad = 0;
    gSprites.paletteSink = nullptr;
  }
  // Being a destructor, this also restores the state when the parse fails and the caller returns
  // at once.
  ~QuietReader() {
    gPalette.remapToGamePalette = remap_;
    gSprites.colourCubeOnLoad = cube_;
    gSprites.paletteSink = sink_;
    std::memcpy(gSprites.palette, palette_, sizeof palette_);
  }
  QuietReader(const QuietReader&) = delete;
  QuietReader& operator=(const QuietReader&) = delete;

 private:
  int remap_, cube_;
  uint8_t* sink_;
  uint8_t palette_[sizeof gSprites.palette];
};

// Works on the file's bytes, because the parse ran with cube loading switched off and left only
// the signed size to go by.
std::string CompareCube(const std::vector<uint8_t>& image, const SpriteFileContents& c,
                        int32_t inverseTableSize) {
  const int32_t cells = CubeCells(c.cube);
  // The sign carries the kind: negative for 565, positive for 15-bit, 0 for none.
  const int32_t wantSign = c.cube == SpriteCube::k565 ? -1 : c.cube == SpriteCube::k15Bit ? 1 : 0;
  const int32_t sign = (inverseTableSize > 0) - (inverseTableSize < 0);
  if (sign != wantSign) return "the colour cube's kind differs";
  if (cells == 0) return "";
  const size_t at = CubeOffset(c);
  // Widened before taking the absolute value, since the lowest int32_t has no positive counterpart
  // in 32 bits.
  const size_t length = static_cast<size_t>(std::llabs(int64_t{inverseTableSize}));
  // The length comes from the parsed header, so it is held against the image before any byte of
  // the block is read.
  if (at + length > image.size()) return "the colour cube lies outside the file";
  std::vector<uint8_t> unpacked(static_cast<size_t>(cells));
  if (RdcDecompress(image.data() + at, static_cast<int32_t>(length), unpacked.data(), cells) !=
      cells)
    return "the colour cube does not unpack to its size";
  if (unpacked != c.cubeCells) return "the colour cube differs";
  return "";
}

}  // namespace

// An empty result means failure. Each step runs only while no reason has been noted, so the first
// one is what the caller gets; error may be null.
std::vector<uint8_t> BuildSpriteFile(const SpriteFileContents& c, std::string* error) {
  std::string why = CheckContents(c);
  // Owns the packed pixels that the last loop copies, so it has to live until the image is
  // complete.
  OwnedSprite stored;
  if (why.empty() && !StoreFrames(c, stored)) why = "the frames could not be stored";
  const std::vector<uint8_t> cube = why.empty() ? PackCube(c.cubeCells) : std::vector<uint8_t>();
  // Summed in 64 bits, so many large frames cannot wrap round before the limit is tested. The
  // stored sizes count here, not the unpacked ones.
  uint64_t total = CubeOffset(c) + cube.size();
  if (why.empty())
    for (int32_t i = 0; i < stored.s.frameCount; ++i)
      total += static_cast<uint64_t>(stored.s.frames[i].storedSize);
  if (why.empty() && total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    why = "the file would be larger than the game reads";
  if (!why.empty()) {
    if (error != nullptr) *error = why;
    return {};
  }

  const Sprite& s = stored.s;
  // Filled with zeros, so header and record bytes that no field covers have a fixed value and
  // equal contents give equal files.
  std::vector<uint8_t> image(static_cast<size_t>(total), 0);
  uint8_t* h = image.data();
  std::memcpy(h + f::kSpriteHeaderMagic, f::kSpriteMagic, sizeof f::kSpriteMagic);
  Put32(h + f::kSpriteHeaderVersion, f::kSpriteVersion);
  Put32(h + f::kSpriteHeaderFrameCount, static_cast<uint32_t>(s.frameCount));
  Put16(h + f::kSpriteHeaderBitsPerPixel, f::kSpriteBitsPerPixel);
  Put16(h + f::kSpriteHeaderPaletteFlag,
        c.sixBitPalettes ? f::kSpritePalette6Bit : f::kSpritePalette8Bit);
  Put32(h + f::kSpriteHeaderPaletteCount, static_cast<uint32_t>(c.palettes.size()));
  Put32(h + f::kSpriteHeaderStorageMode, static_cast<uint32_t>(s.storageMode));
  // The size's sign tells the reader which cube the block unpacks to.
  const auto cubeSize = static_cast<int32_t>(cube.size());
  Put32(h + f::kSpriteHeaderInverseTableSize,
        static_cast<uint32_t>(c.cube == SpriteCube::k565 ? -cubeSize : cubeSize));

  // From here p walks through the file, and each part moves it on by exactly the part's size. The
  // parts must stay in the order that CubeOffset assumes.
  uint8_t* p = h + f::kSpriteHeaderSize;
  for (int32_t i = 0; i < s.frameCount; ++i, p += f::kSpriteFrameRecordSize) {
    const SpriteFrame& fr = s.frames[i];
    Put32(p + f::kSpriteFrameWidth, static_cast<uint32_t>(fr.width));
    Put32(p + f::kSpriteFrameHeight, static_cast<uint32_t>(fr.height));
    // A negative hot spot keeps its two's complement bits through the cast: -1 is written as FF FF
    // FF FF.
    Put32(p + f::kSpriteFrameHotX, static_cast<uint32_t>(fr.hotX));
    Put32(p + f::kSpriteFrameHotY, static_cast<uint32_t>(fr.hotY));
    Put32(p + f::kSpriteFrameUnpackedSize, static_cast<uint32_t>(fr.unpackedSize));
    Put32(p + f::kSpriteFrameStoredSize, static_cast<uint32_t>(fr.storedSize));
    p[f::kSpriteFrameKey] = fr.key;
    // The delta key and the raw flag are taken from the stored record, as the contents have no
    // such fields.
    p[f::kSpriteFrameDeltaKey] = fr.deltaKey;
    p[f::kSpriteFrameRawFlag] = fr.rawFlag;
  }
  for (const std::vector<uint8_t>& palette : c.palettes) {
    std::memcpy(p, palette.data(), palette.size());
    p += palette.size();
  }
  if (!cube.empty()) std::memcpy(p, cube.data(), cube.size());
  p += cube.size();
  for (int32_t i = 0; i < s.frameCount; ++i) {
    const SpriteFrame& fr = s.frames[i];
    // Copies the stored form, which can be shorter than width x height. Empty frames add nothing
    // and leave p where it is.
    if (fr.storedSize > 0) std::memcpy(p, fr.pixels, static_cast<size_t>(fr.storedSize));
    p += fr.storedSize;
  }
  return image;
}

// Expects contents that passed the builder's checks; the palette test below, for one, needs at
// least one palette.
std::string CompareSpriteFile(const std::vector<uint8_t>& image, const SpriteFileContents& c) {
  OwnedSprite read;
  Sprite& s = read.s;
  {
    // The inner block ends the quiet state right after the parse, so the comparisons run with the
    // globals restored.
    QuietReader quiet;
    if (!ParseSprite(&s, image.data(), image.size())) return "the reader refuses the file";
  }
  // The sign is tested before the cast, which would turn a negative count into a huge one.
  if (s.frameCount < 0 || static_cast<size_t>(s.frameCount) != c.frames.size())
    return "the frame count differs";
  if (s.storageMode != c.storageMode) return "the storage mode differs";
  if (s.paletteCount < 0 || static_cast<size_t>(s.paletteCount) != c.palettes.size())
    return "the palette count differs";
  if ((s.paletteFlag == f::kSpritePalette6Bit) != c.sixBitPalettes)
    return "the palette flag differs";
  // The reader ends up with the last palette in use, so only that one is compared by value; of the
  // others only the number is checked.
  const std::vector<uint8_t>& last = c.palettes.back();
  for (int i = 0; i < f::kSpritePaletteSize; ++i) {
    const int want = c.sixBitPalettes ? last[i] * 4 : last[i];
    if (s.palette == nullptr || s.palette[i] != want) return "the palette in use differs";
  }
  std::string cube = CompareCube(image, c, s.inverseTableSize);
  if (!cube.empty()) return cube;
  // Must come before the pixel comparison: until then a packed frame holds its stored bytes, not
  // its picture.
  if (!UnpackAllFrames(s)) return "the frames do not unpack";
  for (int32_t i = 0; i < s.frameCount; ++i) {
    const SpriteFrame& fr = s.frames[i];
    const SpriteFileFrame& want = c.frames[i];
    const std::string at = "frame " + std::to_string(i) + ": ";
    if (fr.width != want.width || fr.height != want.height) return at + "size differs";
    if (fr.hotX != want.hotX || fr.hotY != want.hotY) return at + "hot spot differs";
    if (fr.key != want.key) return at + "key differs";
    if (fr.unpackedSize != static_cast<int32_t>(want.pixels.size()) ||
        (fr.unpackedSize > 0 && std::memcmp(fr.pixels, want.pixels.data(), want.pixels.size())))
      return at + "pixels differ";
  }
  return "";
}

// Nothing is written until the image has been built and compared, so a failure up to that point
// leaves an existing file at path alone.
bool WriteSpriteFile(const char* path, const SpriteFileContents& c, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (path == nullptr || path[0] == '\0') return fail("no output path");
  std::string why;
  const std::vector<uint8_t> image = BuildSpriteFile(c, &why);
  // A finished image holds at least the header, so an empty one can only mean that building
  // failed, and why then has the reason.
  if (image.empty()) return fail(why);
  why = CompareSpriteFile(image, c);
  if (!why.empty()) return fail("the file does not read back: " + why);
  return WriteVerifiedFile(path, image, error);
}

}  // namespace tc
