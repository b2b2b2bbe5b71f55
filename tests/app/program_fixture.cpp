/*
 * Lets a test steer a whole program run: actions queued with a virtual time fire from inside the
 * program's own event polling and waiting, where they can inject input or change state. For each
 * test the fixture enters a temporary folder, puts an archive in it and resets the program, then
 * leaves the folder afterwards. An action waits until the program next asks for events.
 */
#include "tests/app/program_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/entry.h"
#include "app/program.h"
#include "core/file_layer.h"
#include "graphics/video/video.h"

namespace tc::test {

void ScriptedPlatform::RunDue() {
  for (Action& a : actions_) {
    if (!a.done && NowUs() >= a.ms * 1000) {
      // Marked before the call, so an action that itself leads back to event polling is not run
      // twice. An action must not call At, which can reallocate the vector being walked here.
      a.done = true;
      a.run();
    }
  }
}

void ScriptedPlatform::Click(int32_t layoutX, int32_t layoutY) {
  plat::Event down;
  down.type = plat::EventType::MouseDown;
  down.button = plat::kMouseLeft;
  down.x = static_cast<int>(layoutX * gVideo.displayInfo.Scale);
  down.y = static_cast<int>(layoutY * gVideo.displayInfo.Scale);
  Inject(down);
  plat::Event up = down;
  up.type = plat::EventType::MouseUp;
  Inject(up);
}

void ScriptedPlatform::Key(uint8_t virtualKey) {
  plat::Event key;
  key.type = plat::EventType::KeyDown;
  key.vk = virtualKey;
  Inject(key);
  key.type = plat::EventType::KeyUp;
  Inject(key);
}

bool ScriptedPlatform::PollEvent(plat::Event* out) {
  RunDue();
  return HeadlessPlatform::PollEvent(out);
}

bool ScriptedPlatform::WaitEvent(plat::Event* out, uint32_t timeoutMs) {
  RunDue();
  uint64_t now = NowUs() / 1000;
  for (const Action& a : actions_) {
    // Cuts the wait short at the nearest pending action: at 80 ms, with an action due at 100 and a
    // timeout of 50, the wait becomes 20.
    if (!a.done && a.ms > now && a.ms - now < timeoutMs) timeoutMs = static_cast<uint32_t>(a.ms - now);
  }
  bool got = HeadlessPlatform::WaitEvent(out, timeoutMs);
  // Runs what fell due during the wait. The result is already in got, so events injected here are
  // left for a later call.
  RunDue();
  return got;
}

plat::HeadlessConfig QuickFrames(plat::HeadlessConfig c) {
  c.flipCrc = false;
  c.frameStrideMs = 20;
  return c;
}

void ProgramTest::SetUp() {
  folder_.Enter("tumblecrop-test");
  dir_ = folder_.Path();
#ifdef TC_DATA_ARCHIVE
  // The game's own data set: the program loads its sprites and fonts or does not start.
  std::filesystem::copy_file(TC_DATA_ARCHIVE, std::filesystem::path(dir_) / "TUMBCROP.DAT",
                             std::filesystem::copy_options::overwrite_existing);
#else
  // The smallest real archive: one small entry, packed from a staging file removed afterwards.
  WriteFile("archive-stage/README.TXT", "archive");
  WriteFile("archive-stage.lst", "README.TXT archive-stage/README.TXT\n");
  // The names are relative, so the temporary folder must already be the current one.
  ASSERT_EQ(PackArchive("TUMBCROP.DAT", "archive-stage.lst"), 1);
  std::filesystem::remove_all(std::filesystem::path(dir_) / "archive-stage");
  std::filesystem::remove(std::filesystem::path(dir_) / "archive-stage.lst");
#endif
  ResetProgram();
}

void ProgramTest::TearDown() {
  folder_.Leave();
}

plat::HeadlessConfig ProgramTest::Config(uint64_t budgetMs) const {
  plat::HeadlessConfig c;
  c.budgetMs = budgetMs;
  return c;
}

void ProgramTest::WriteFile(const std::string& relPath, const std::string& bytes) const {
  std::filesystem::path p = std::filesystem::path(dir_) / relPath;
  std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace tc::test
