/*
 * Encodes small generated pictures to JPEG in memory, decodes them and compares pixels, sizes,
 * progress reports and error codes. A JpegJob carries the inputs, outputs and callbacks of a call,
 * and its Error field is 0 on success and 1 on refusal. Encode goes through that interface, while
 * EncodeRaw calls libjpeg directly for colour spaces the former does not take; Decode runs the
 * decoder and catches what it prints. The last tests go through files and hand a loaded backdrop
 * on to ConvertImage.
 */
#include "graphics/pictures/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/file_layer.h"
#include "graphics/pictures/image.h"
#include "tests/support/current_temp_folder.h"
#include "tools/backdrop_writer.h"

namespace tc {
namespace {

// Top half red, bottom half blue, with a soft gradient so the encoder has something to code.
std::vector<uint8_t> TwoBands(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // An odd height gives the extra row to the blue band: for 5 rows, 0 and 1 are red and 2 to 4
      // are blue.
      const bool top = y < h / 2;
      p[0] = top ? 220 : 20;
      // The cast wraps at 256, so the ramp restarts every 128 columns in wide pictures.
      p[1] = static_cast<uint8_t>(x * 2);
      p[2] = top ? 20 : 220;
    }
  return rgb;
}

// The pixels come in by value because the job needs a pointer to writable bytes and several
// callers hold const vectors. The job only points at rgb and out, so both must live until the
// encode call returns.
std::vector<uint8_t> Encode(std::vector<uint8_t> rgb, int w, int h, int quality = 95) {
  std::vector<uint8_t> out;
  JpegJob job;
  job.Pixels = rgb.data();
  job.Width = w;
  job.Height = h;
  job.Quality = quality;
  job.Destination = &out;
  JpegEncodeFromRgb(&job);
  EXPECT_EQ(job.Error, 0);
  return out;
}

// Streams the glue cannot write: greyscale or CMYK, straight from the library.
std::vector<uint8_t> EncodeRaw(int w, int h, int components, J_COLOR_SPACE space, uint8_t value) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err;
  // The error handler has to be attached before jpeg_create_compress, which may already report
  // through it. The standard handler ends the process on a fatal error, so the arguments must be
  // valid.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer itself and may move it as it grows. Pointer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // The defaults depend on the input colour space, so that is set before this call;
  // jpeg_set_colorspace comes after it, or its choice would be overwritten.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, space);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * components, value);
  // jpeg_write_scanlines advances next_scanline, which ends the loop. The same row is sent each
  // time, giving a flat picture.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Destroying the compressor does not release the memory destination's buffer, so it is copied
  // here and then freed with free, matching the library's malloc.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

struct Decoded {
  bool ok;
  std::vector<uint8_t> rgb;
  int32_t w = 0, h = 0;
  std::string logged;
};

Decoded Decode(const uint8_t* bytes, size_t size) {
  Decoded d;
  // libjpeg's standard handler prints to stderr, so capturing it shows whether a message escaped.
  // GoogleTest allows one stderr capture at a time, so it closes straight after the call.
  testing::internal::CaptureStderr();
  d.ok = JpegDecodeBytes(bytes, size, &d.rgb, &d.w, &d.h);
  d.logged = testing::internal::GetCapturedStderr();
  return d;
}

bool HasMarker(const std::vector<uint8_t>& s, uint8_t marker) {
  // Writing i + 1 < size instead of i < size - 1 keeps an empty stream from wrapping to a huge
  // count. Inside the coded data a literal 0xFF is followed by 0x00, so pixel data does not
  // imitate the markers looked for.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == 0xFF && s[i + 1] == marker) return true;
  return false;
}

TEST(Jpeg, RoundTripKeepsThePictureWithinTolerance) {
  constexpr int kW = 64, kH = 48;
  const std::vector<uint8_t> rgb = TwoBands(kW, kH);
  const std::vector<uint8_t> stream = Encode(rgb, kW, kH);
  EXPECT_TRUE(HasMarker(stream, 0xC0));   // baseline frame
  EXPECT_FALSE(HasMarker(stream, 0xC2));  // never progressive
  EXPECT_FALSE(HasMarker(stream, 0xC9));  // never arithmetic
  const Decoded d = Decode(stream.data(), stream.size());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.w, kW);
  ASSERT_EQ(d.h, kH);
  double sum = 0;
  int worst = 0;
  for (size_t i = 0; i < rgb.size(); ++i) {
    const int e = std::abs(int(d.rgb[i]) - int(rgb[i]));
    sum += e;
    const int y = static_cast<int>(i / (kW * 3));
    // Rows 20 to 28 are left out of the worst error but still count towards the mean, so damage
    // near the edge is tolerated without being ignored.
    if (std::abs(y - kH / 2) > 4) worst = std::max(worst, e);  // the band edge rings
  }
  EXPECT_LT(sum / rgb.size(), 3.0);
  EXPECT_LT(worst, 16);
  // A lower quality gives a smaller file: the parameter reaches the library.
  EXPECT_LT(Encode(rgb, kW, kH, 20).size(), stream.size());
}

TEST(Jpeg, ProgressReportsEveryRowBothWays) {
  struct Seen {
    std::vector<int32_t> rows;
    int32_t height = 0;
  };
  // Captures nothing, so it can serve as a plain function pointer; the Seen record to fill travels
  // through the user argument.
  auto record = [](void* user, int32_t rows, int32_t height) {
    auto* s = static_cast<Seen*>(user);
    s->rows.push_back(rows);
    s->height = height;
  };
  // Five rows do not fill an 8-row JPEG block, so the reports must count picture rows, not padded
  // ones.
  std::vector<uint8_t> rgb = TwoBands(16, 5), stream;
  Seen encoded, decoded;
  JpegJob enc;
  enc.Pixels = rgb.data();
  enc.Width = 16, enc.Height = 5;
  enc.Destination = &stream;
  enc.Progress = record;
  enc.ProgressUser = &encoded;
  JpegEncodeFromRgb(&enc);
  ASSERT_EQ(enc.Error, 0);

  std::vector<uint8_t> rows(16 * 5 * 3);
  JpegJob dec;
  dec.Source = stream.data(), dec.SourceSize = stream.size();
  // Exactly 16 * 5 * 3 = 240 bytes, the least that can hold the decoded picture.
  dec.Pixels = rows.data(), dec.PixelsSize = rows.size();
  dec.Progress = record;
  dec.ProgressUser = &decoded;
  JpegDecodeToRgb(&dec);
  ASSERT_EQ(dec.Error, 0);
  EXPECT_EQ(dec.Components, 3);
  // The callback gets the number of rows finished so far, starting at 1 and ending at the height.
  const std::vector<int32_t> expected{1, 2, 3, 4, 5};
  EXPECT_EQ(encoded.rows, expected);
  EXPECT_EQ(decoded.rows, expected);
  EXPECT_EQ(decoded.height, 5);
}

TEST(Jpeg, GreyscaleDecodesToGreyRgb) {
  const std::vector<uint8_t> grey = EncodeRaw(24, 8, 1, JCS_GRAYSCALE, 150);
  // Reading the header takes only the source; no pixel buffer is set. It reports the one component
  // in the stream, although decoding always yields three bytes per pixel here.
  JpegJob job;
  job.Source = grey.data(), job.SourceSize = grey.size();
  JpegReadHeader(&job);
  EXPECT_EQ(job.Error, 0);
  EXPECT_EQ(job.Components, 1);
  const Decoded d = Decode(grey.data(), grey.size());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.rgb.size(), 24u * 8 * 3);
  for (size_t i = 0; i < d.rgb.size(); i += 3) {
    // Lossy coding may shift the level slightly, but the three channels are copies of one value
    // and must match exactly.
    EXPECT_NEAR(d.rgb[i], 150, 2);
    EXPECT_EQ(d.rgb[i], d.rgb[i + 1]);
    EXPECT_EQ(d.rgb[i], d.rgb[i + 2]);
  }
}

TEST(Jpeg, FailuresReportErrorOneAndLogNothing) {
  const std::vector<uint8_t> cmyk = EncodeRaw(16, 16, 4, JCS_CMYK, 90);
  const std::vector<uint8_t> good = Encode(TwoBands(16, 16), 16, 16);
  std::vector<uint8_t> damaged = good;
  damaged[1] = 0x00;  // no start-of-image marker
  const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    // Kept apart from the vector so a case can pass a valid pointer with a shorter length, down to
    // 0.
    size_t size;
  };
  // A start marker takes 2 bytes and a three-component frame header 19, so 20 bytes cannot hold
  // both.
  const Case cases[] = {
      {"CMYK", &cmyk, cmyk.size()},      {"no SOI", &damaged, damaged.size()},
      {"not a JPEG", &text, text.size()}, {"empty", &good, 0},
      {"header cut short", &good, 20},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.bytes->data(), c.size);
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.logged, "") << c.what;
    // The header is read again on its own: these streams must fail there already, before a caller
    // sizes a buffer from them.
    JpegJob job;
    job.Source = c.bytes->data(), job.SourceSize = c.size;
    JpegReadHeader(&job);
    EXPECT_EQ(job.Error, 1) << c.what;
  }
}

TEST(Jpeg, RowsNeverOverrunTheCallersBuffer) {
  const std::vector<uint8_t> stream = Encode(TwoBands(16, 16), 16, 16);
  std::vector<uint8_t> rows(16 * 16 * 3 - 1);  // one byte short (ASan sees any overrun)
  JpegJob job;
  job.Source = stream.data(), job.SourceSize = stream.size();
  // The decoder knows the room only through PixelsSize. Fifteen rows of 48 bytes fit in the 767
  // given, and the sixteenth would end at 768.
  job.Pixels = rows.data(), job.PixelsSize = rows.size();
  JpegDecodeToRgb(&job);
  EXPECT_EQ(job.Error, 1);
}

TEST(Jpeg, TruncatedEntryNeverReadsIntoTheBytesAfterIt) {
  // The entry ends a little past the middle of the stream; the rest of the stream follows it in
  // memory as a neighbouring entry would. Decoding the entry must not reach the blue band.
  constexpr int kW = 64, kH = 64;
  const std::vector<uint8_t> stream = Encode(TwoBands(kW, kH), kW, kH);
  // Multiplying before dividing keeps the integer arithmetic from rounding 6 / 10 down to 0.
  const size_t entry = stream.size() * 6 / 10;
  const Decoded d = Decode(stream.data(), entry);
  EXPECT_EQ(d.logged, "");
  if (!d.ok) return;  // refusing a cut stream is as good as filling it
  ASSERT_EQ(d.h, kH);
  // The middle of the bottom row, byte (63 * 64 + 32) * 3 = 12192. Its blue value is 20 in the red
  // band and 220 in the blue one, so 150 separates the two.
  const uint8_t* last = &d.rgb[(static_cast<size_t>(kH - 1) * kW + kW / 2) * 3];
  EXPECT_LT(last[2], 150) << "the last row decoded from bytes past the entry";
  // Decoding the full stream is the control: it shows the same pixel does turn blue once the
  // remaining bytes are allowed.
  const Decoded whole = Decode(stream.data(), stream.size());
  ASSERT_TRUE(whole.ok);
  EXPECT_GT(whole.rgb[(static_cast<size_t>(kH - 1) * kW + kW / 2) * 3 + 2], 200);
}

TEST(Jpeg, EncoderRefusesWhatItCannotWrite) {
  std::vector<uint8_t> rgb(12), out;
  struct Case {
    uint8_t* pixels;
    int32_t w, h;
    std::vector<uint8_t>* dest;
  };
  // The buffer holds just 2 x 2 pixels, so the 70000-wide case must be refused before a row is
  // read. JPEG stores each dimension in 16 bits, so 65535 is the format's limit.
  for (const Case& c : {Case{rgb.data(), 0, 1, &out}, Case{rgb.data(), 2, -1, &out},
                        Case{nullptr, 2, 2, &out}, Case{rgb.data(), 2, 2, nullptr},
                        Case{rgb.data(), 70000, 1, &out}}) {
    JpegJob job;
    job.Pixels = c.pixels, job.Width = c.w, job.Height = c.h, job.Destination = c.dest;
    JpegEncodeFromRgb(&job);
    EXPECT_EQ(job.Error, 1) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(out.empty());
}

class JpegFiles : public testing::Test {
 protected:
  // The tests use bare file names, so the folder must be entered before the body runs and left
  // afterwards, even when an assertion ends the test early.
  void SetUp() override { folder_.Enter("tc-jpeg"); }
  void TearDown() override { folder_.Leave(); }
  test::CurrentTempFolder folder_;
};

TEST_F(JpegFiles, LoadJpegImageGivesTrueColourWordsThroughTheFileLayer) {
  const std::vector<uint8_t> stream = Encode(TwoBands(32, 16), 32, 16);
  ASSERT_EQ(WriteFileAtomically("band.jpg", stream.data(), stream.size()), 1);
  ImageBuffer image;
  ASSERT_EQ(LoadJpegImage(&image, "band.jpg"), 1);
  EXPECT_EQ(image.Width, 32);
  EXPECT_EQ(image.Height, 16);
  EXPECT_EQ(image.Format, 4);
  // Rows 2 and 13 lie well away from the colour change at row 8, where compression blurs the
  // bands.
  const uint32_t top = GetImagePixel(&image, 8, 2), bottom = GetImagePixel(&image, 8, 13);
  EXPECT_EQ(top >> 24, 0u);
  EXPECT_GT((top >> 16) & 0xFF, 190u);  // red in the top byte of the colour
  EXPECT_LT(top & 0xFF, 60u);
  EXPECT_GT(bottom & 0xFF, 190u);  // blue in the low byte

  // The filled buffer is moved to a new owner and then offered to two loads that fail, one for a
  // missing file and one for bad content. Neither may free or replace the picture already held.
  ImageBuffer kept = std::move(image);
  const uint8_t* before = kept.Pixels;
  EXPECT_EQ(LoadJpegImage(&kept, "missing.jpg"), 0);
  ASSERT_EQ(WriteFileAtomically("bad.jpg", "junk", 4), 1);
  EXPECT_EQ(LoadJpegImage(&kept, "bad.jpg"), 0);
  EXPECT_EQ(kept.Pixels, before);
}

TEST_F(JpegFiles, BackdropWriterWritesOnlyLayoutSizedPicturesThatTheGameLoads) {
  struct Case {
    int32_t w, h;
    int expected;
  };
  for (const Case& c : {Case{1023, 768, 0}, Case{1024, 767, 0}, Case{640, 480, 0},
                        Case{kBackdropWidth, kBackdropHeight, 1}}) {
    const std::vector<uint8_t> rgb = TwoBands(c.w, c.h);
    // Without this, a file from an earlier case could answer the existence check. The accepted
    // size comes last, so its file remains for the load below.
    std::remove("back.jpg");
    EXPECT_EQ(WriteBackdropJpeg("back.jpg", rgb.data(), c.w, c.h, 85), c.expected) << c.w;
    EXPECT_EQ(FileExistsOnDisk("back.jpg"), c.expected) << c.w;
  }
  ImageBuffer image;
  ASSERT_EQ(LoadJpegImage(&image, "back.jpg"), 1);
  EXPECT_EQ(image.Width, 1024);
  EXPECT_EQ(image.Height, 768);
  DisplayInfo info{};
  info.Width = 640, info.Height = 480, info.ColourMode = 2;
  InitDisplayInfo(&info);
  EXPECT_EQ(ConvertImage(&image, info, true), 1);
  // The temporary vector lives until the end of the full expression, so its data pointer is valid
  // throughout the call.
  EXPECT_EQ(WriteBackdropJpeg("no/such/folder/back.jpg", TwoBands(1024, 768).data(), 1024, 768,
                              85),
            0);
}

}  // namespace
}  // namespace tc
