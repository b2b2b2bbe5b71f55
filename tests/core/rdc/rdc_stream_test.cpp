// Chunk streams of whole files, on disk and in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/rdc.h"
#include "tests/core/rdc/rdc_test_inputs.h"

namespace tc {
namespace {

namespace fs = std::filesystem;
using rdc_test::Bytes;
using rdc_test::Exact;

// Writes v as four bytes, lowest first. The cast to unsigned comes before the shift so that a
// negative length keeps its two's complement bits: -3 becomes FD FF FF FF.
void PutI32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// Reverses PutI32. The range is not checked here, so at + 4 must not exceed b.size().
int32_t GetI32(const Bytes& b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t{b[at + i]} << (8 * i);
  return static_cast<int32_t>(u);
}
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The length is written as given, not derived from data, so a test can make the two disagree. A
// negative length marks bytes stored raw, a positive one a packed block.
Bytes Chunk(int32_t length, const Bytes& data) {
  Bytes b;
  PutI32(b, length);
  return Cat(b, data);
}
const Bytes kEnd = {0, 0, 0, 0};

// Gives each test a folder of its own. The process id and the test name in its path keep tests
// apart when they run in parallel processes.
class RdcStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("rdc_stream_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left, since some tests check
    // that a file does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static void Write(const std::string& path, const Bytes& b) {
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the next call opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static Bytes Read(const std::string& path) {
    // A file that cannot be opened reads as no bytes, the same as an empty one.
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }

  fs::path dir_;
};

TEST_F(RdcStreamTest, FilesRoundTripInWholeChunks) {
  struct Case {
    const char* name;
    Bytes input;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short", rdc_test::SpriteLike(100, 1)},
      {"one full chunk", rdc_test::SpriteLike(kRdcChunkBytes, 2)},
      {"two full chunks",
       Cat(rdc_test::Noise(kRdcChunkBytes, 3), rdc_test::SpriteLike(kRdcChunkBytes, 4))},
      {"two chunks and a tail", rdc_test::LowEntropy(2 * kRdcChunkBytes + 5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path("in"), c.input);
    ASSERT_EQ(RdcCompressFile(Path("in").c_str(), Path("packed").c_str()), 1);
    const Bytes stream = Read(Path("packed"));

    // One chunk per started 16 KB (none for an empty file), then the terminating 0.
    size_t at = 0, chunks = 0;
    while (GetI32(stream, at) != 0) {
      const int32_t length = GetI32(stream, at);
      ASSERT_LE(std::abs(length), kRdcChunkBytes);
      // The sign only tells raw from packed. The magnitude is the number of bytes stored after the
      // four of the length, so both kinds are stepped over alike.
      at += 4 + static_cast<size_t>(std::abs(length));
      ++chunks;
    }
    // Rounds up: 2 * 16384 + 5 = 32773 bytes give (32773 + 16383) / 16384 = 3 chunks, and an empty
    // input gives 0.
    EXPECT_EQ(chunks, (c.input.size() + kRdcChunkBytes - 1) / kRdcChunkBytes);
    EXPECT_EQ(at + 4, stream.size());

    ASSERT_EQ(RdcDecompressFile(Path("packed").c_str(), Path("out").c_str()), 1);
    EXPECT_EQ(Read(Path("out")), c.input);

    // The output has exactly the size of the input, so the expansion must succeed with no spare
    // room. For the empty case Exact still allocates one byte.
    Exact out(c.input.size());
    EXPECT_EQ(RdcDecompressChunks(stream.data(), static_cast<int32_t>(stream.size()),
                                  out.data.get(), static_cast<int32_t>(c.input.size())),
              static_cast<int32_t>(c.input.size()));
    EXPECT_EQ(out.bytes(), c.input);
    // One byte too little room must give 0. An empty input is left out because its room would be
    // -1 and its good result is 0 as well.
    if (!c.input.empty()) {
      EXPECT_EQ(RdcDecompressChunks(stream.data(), static_cast<int32_t>(stream.size()),
                                    out.data.get(), static_cast<int32_t>(c.input.size()) - 1),
                0);
    }
  }
}

TEST_F(RdcStreamTest, NoiseIsStoredAsARawChunk) {
  const Bytes noise = rdc_test::Noise(1000, 6);
  Write(Path("in"), noise);
  ASSERT_EQ(RdcCompressFile(Path("in").c_str(), Path("packed").c_str()), 1);
  // The whole stream is 4 + 1000 + 4 = 1008 bytes: the length -1000, the noise unchanged and the
  // terminating 0.
  EXPECT_EQ(Read(Path("packed")), Cat(Chunk(-1000, noise), kEnd));
}

TEST_F(RdcStreamTest, DamagedStreamsAreRefused) {
  const Bytes abc = {'a', 'b', 'c'};
  // Four longest runs: 16,456 bytes out of one chunk.
  const Bytes overlong = {0x00, 0xF0, 0x1F, 0xFF, 'r',  0x1F, 0xFF,
                          'r',  0x1F, 0xFF, 'r',  0x1F, 0xFF, 'r'};
  struct Case {
    const char* name;
    Bytes stream;
  };
  // Most cases end in kEnd, so that a missing terminator is not what gets them refused. INT32_MIN
  // is there because its magnitude does not fit in an int32_t.
  const Case cases[] = {
      {"empty", {}},
      {"no terminating 0", Chunk(-3, abc)},
      {"length cut off", Cat(Chunk(-3, abc), {0, 0})},
      {"chunk past the input", Cat(Chunk(-5, abc), kEnd)},
      {"raw chunk beyond the limit",
       Cat(Chunk(-(kRdcChunkBytes + 1), Bytes(kRdcChunkBytes + 1)), kEnd)},
      {"packed chunk beyond the limit",
       Cat(Chunk(kRdcChunkBytes + 1, Bytes(kRdcChunkBytes + 1)), kEnd)},
      {"most negative length", Cat(Chunk(INT32_MIN, abc), kEnd)},
      {"corrupt block", Cat(Chunk(4, {0x00, 0x80, 0x30, 0x00}), kEnd)},
      {"block expanding past a chunk",
       Cat(Chunk(static_cast<int32_t>(overlong.size()), overlong), kEnd)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One megabyte is far more than a chunk may expand to, so a 0 below comes from the stream and
    // not from a lack of room.
    Exact out(1 << 20);
    EXPECT_EQ(RdcDecompressChunks(c.stream.data(), static_cast<int32_t>(c.stream.size()),
                                  out.data.get(), 1 << 20),
              0);
    Write(Path("packed"), c.stream);
    EXPECT_EQ(RdcDecompressFile(Path("packed").c_str(), Path("out").c_str()), 0);
    EXPECT_FALSE(fs::exists(Path("out")));  // no half-expanded file left behind
    // An earlier output of the same name survives a failed expansion whole.
    Write(Path("old"), {9, 8, 7});
    EXPECT_EQ(RdcDecompressFile(Path("packed").c_str(), Path("old").c_str()), 0);
    EXPECT_EQ(Read(Path("old")), (Bytes{9, 8, 7}));
  }
}

TEST_F(RdcStreamTest, UnopenableFilesFail) {
  Write(Path("in"), {1, 2, 3});
  EXPECT_EQ(RdcCompressFile(Path("missing").c_str(), Path("out").c_str()), 0);
  EXPECT_EQ(RdcDecompressFile(Path("missing").c_str(), Path("out").c_str()), 0);
  // The parent folders do not exist, so the output cannot be created although the input can be
  // read.
  EXPECT_EQ(RdcCompressFile(Path("in").c_str(), Path("no/such/dir").c_str()), 0);
  EXPECT_EQ(RdcDecompressFile(Path("in").c_str(), Path("no/such/dir").c_str()), 0);
  EXPECT_FALSE(fs::exists(Path("out")));
}

}  // namespace
}  // namespace tc
