// tumbcrop-decode IN OUT [--key HEX] [--dither]: decodes an MPEG audio file (raw, or keyed with
// a key byte) through the game's decoder and writes its samples as 16-bit little-endian
// interleaved PCM, rounded (or with the game's dither). Rate, channels and frames go to stderr;
// the exit status is non-zero when the file has no decodable frame. IN must be a regular file
// of at most 64 MiB; OUT is replaced atomically (the old file or the whole new one).
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/mpeg/decoder.h"
#include "core/memory.h"
#include "platform/file_system.h"

namespace {

constexpr int64_t kMaxInputBytes = int64_t{64} << 20;

// Status 2 stands for a wrong command line, status 1 for a file that could not be read, decoded or
// written.
int Usage() {
  std::fputs("usage: tumbcrop-decode IN OUT [--key HEX] [--dither]\n", stderr);
  return 2;
}

// Takes one or two hex digits after an optional 0x, so the value cannot exceed 255: "0x5A" gives 5
// * 16 + 10 = 90. The key is written only on success.
bool ParseKey(const char* text, uint8_t* key) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  if (*text == '\0' || std::strlen(text) > 2) return false;
  unsigned value = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    unsigned d = 0;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    value = value * 16 + d;
  }
  *key = static_cast<uint8_t>(value);
  return true;
}

// The whole input, or false and *why: only a regular file of at most kMaxInputBytes is read
// (a device or a pipe could be endless).
bool ReadWhole(const char* path, std::vector<uint8_t>* bytes, std::string* why) {
  const tc::plat::FileStatus status = tc::plat::StatFile(path);
  if (status.kind == tc::plat::FileKind::Missing) {
    *why = tc::plat::ErrorText(status.error);
    return false;
  }
  if (status.kind != tc::plat::FileKind::Regular) {
    *why = "not a regular file";
    return false;
  }
  if (status.size > kMaxInputBytes) {
    *why = "larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
    return false;
  }
  int error = 0;
  std::FILE* f = tc::plat::OpenFileForReading(path, &error);
  if (f == nullptr) {
    *why = tc::plat::OpenFailureText(error);
    return false;
  }
  bytes->reserve(static_cast<size_t>(status.size));
  uint8_t buffer[65536];
  size_t got = 0;
  bool ok = true;
  while (ok && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    bytes->insert(bytes->end(), buffer, buffer + got);
    if (static_cast<int64_t>(bytes->size()) > kMaxInputBytes) {
      *why = "grew past " + std::to_string(kMaxInputBytes >> 20) + " MiB while read";
      ok = false;
    }
  }
  if (ok && std::ferror(f) != 0) {
    *why = "read error";
    ok = false;
  }
  std::fclose(f);
  return ok;
}

// values as 16-bit little-endian words into f: straight on a little-endian host.
bool WriteLittleEndian(std::FILE* f, int16_t* values, size_t count) {
  if constexpr (std::endian::native != std::endian::little)
    for (size_t i = 0; i < count; ++i)
      values[i] = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(values[i])));
  return std::fwrite(values, 2, count, f) == count;
}

// The end of a decode: its report, and the exit status.
int Report(const char* in, const char* out, int rate, int channels, int frames, bool written,
           const std::string& why) {
  std::fprintf(stderr, "rate %d channels %d frames %d\n", rate, channels, frames);
  if (frames == 0) {
    std::fprintf(stderr, "tumbcrop-decode: no decodable frame in %s\n", in);
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "tumbcrop-decode: cannot write %s: %s\n", out, why.c_str());
    return 1;
  }
  return 0;
}

// Rounded samples go into the file in runs of frames as the decoder gives them (the values the
// whole-sound decode gives), so a long sound is never held in memory whole. The first frame is
// decoded before the file is made: a stream without one leaves OUT alone.
int DecodeRounded(const char* in, const char* out, const std::vector<uint8_t>& bytes,
                  uint8_t key) {
  constexpr size_t kFrameValues = tc::DecoderSession::kMaxFrameValues;
  tc::MemoryByteSource source(bytes.data(), bytes.size());
  auto session = std::make_unique<tc::DecoderSession>();
  tc::StreamInfo info{};
  std::vector<int16_t> run(64 * kFrameValues);  // written out whenever a frame might not fit
  size_t held = 0;
  const auto next = [&] {
    const int count = session->DecodeNextFramePcm16(run.data() + held, 32768.0f);
    held += static_cast<size_t>(count > 0 ? count : 0);
    return count > 0;
  };
  bool more = session->OpenMpegStream(&source, key) && session->GetStreamInfo(&info) && next();
  int frames = more ? 1 : 0;
  std::string why;
  const auto write = [&](std::FILE* f) {
    while (more) {
      if (held + kFrameValues > run.size()) {
        if (!WriteLittleEndian(f, run.data(), held)) return false;
        held = 0;
      }
      more = next();
      frames += more ? 1 : 0;
    }
    return WriteLittleEndian(f, run.data(), held);
  };
  const bool written = frames > 0 && tc::plat::ReplaceFile(out, write, &why, 0644);
  return Report(in, out, info.sampleRate, info.channels, frames, written, why);
}

// The game's dither runs over the whole sound's decode.
int DecodeDithered(const char* in, const char* out, const std::vector<uint8_t>& bytes,
                   uint8_t key) {
  tc::MemoryByteSource source(bytes.data(), bytes.size());
  tc::DecodedSoundInfo info{};
  tc::DecodeCounts counts;
  tc::DecodeStreamToPcm(&source, key, &info, 0, 1.0, &counts);
  std::string why;
  const bool written =
      counts.frames > 0 &&
      tc::plat::ReplaceFile(
          out,
          [&](std::FILE* f) {
            return WriteLittleEndian(f, info.pcm, static_cast<size_t>(counts.values));
          },
          &why, 0644);
  tc::MemFree(info.pcm);
  return Report(in, out, info.sampleRate, info.channels, counts.frames, written, why);
}

}  // namespace

int main(int argc, char** argv) {
  const char* in = nullptr;
  const char* out = nullptr;
  uint8_t key = 0;
  bool dither = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dither") == 0) {
      dither = true;
    } else if (std::strcmp(argv[i], "--key") == 0) {
      if (++i >= argc || !ParseKey(argv[i], &key)) return Usage();
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return Usage();
    } else if (in == nullptr) {
      in = argv[i];
    } else if (out == nullptr) {
      out = argv[i];
    } else {
      return Usage();
    }
  }
  if (in == nullptr || out == nullptr) return Usage();

  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWhole(in, &bytes, &why)) {
    std::fprintf(stderr, "tumbcrop-decode: cannot read %s: %s\n", in, why.c_str());
    return 1;
  }
  return dither ? DecodeDithered(in, out, bytes, key) : DecodeRounded(in, out, bytes, key);
}
