// The music follows the screen that is up: a short silent track in each music slot, played on
// the headless audio device.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audio/sound.h"
#include "core/score_file.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "platform/headless/headless.h"
#include "tests/game/screens/flow_fixture.h"

namespace tc {
namespace {

constexpr int32_t kTrackBytes = 4410;  // 0.1 s of 16-bit mono at 22,050 Hz

class MusicTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    plat::SetCurrent(&platform);
    ASSERT_EQ(SoundInit(), 1);
    for (int32_t slot : {kMusicMenus, kMusicPlay, kMusicStory})
      ASSERT_EQ(CreateEmptySoundBuffer(slot, kTrackBytes, 0, 0), 1);
    gScoreFile.settings[kSettingMusicOn] = 1;
    gScoreFile.settings[kSettingMusicVolume] = 0;
  }
  void TearDown() override {
    ReleaseSound();
    plat::SetCurrent(nullptr);
    ScreensTest::TearDown();
  }
  // "m p s": which of the three tracks play.
  static std::string Playing() {
    std::string out;
    for (int32_t slot : {kMusicMenus, kMusicPlay, kMusicStory})
      out += IsSoundPlaying(slot) ? (out.empty() ? "" : " ") + std::to_string(slot) : "";
    return out.empty() ? "none" : out;
  }
  // Past the end of a track that does not loop.
  void LetTracksEnd() { platform.AdvanceUs(300000); }

  plat::HeadlessPlatform platform{plat::HeadlessConfig{}};
};

TEST_F(MusicTest, EachScreenHasItsTrack) {
  ScreenFlagsState& f = gScreenFlags;
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "201") << "play";
  f.storySceneShown = 1;
  PlaySoundAt(kMusicStory, kDefaultSoundX, kDefaultSoundY, 0, 0, 1);
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "201 202") << "a scene leaves the music to itself";
  f.storySceneShown = 0;
  f.menuShown = 1;
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "200") << "menu state";
  LetTracksEnd();
  EXPECT_EQ(Playing(), "200") << "looped";
  f.introActive = 1;
  PlaySoundAt(kMusicPlay, kDefaultSoundX, kDefaultSoundY, 0, 0, 1);
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "200") << "the intro keeps the menu track";
  f.appActive = 0;
  f.introActive = 0;
  f.menuShown = 0;
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "200") << "in the background the music rule does not run";
  StopMusic();
  EXPECT_EQ(Playing(), "none");
}

TEST_F(MusicTest, LevelSelectRestartsTheMenuTrackAfterItEnds) {
  gScreenFlags.menuShown = 1;
  gScreenFlags.levelSelectShown = 1;
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "200");
  LetTracksEnd();
  EXPECT_EQ(Playing(), "none") << "played once";
  UpdateScreensFrame();
  EXPECT_EQ(Playing(), "200");
}

}  // namespace
}  // namespace tc
