/*
 * Keeps one table of the modules' state records and walks it to free, reset or check them. Each
 * row joins a module name and an optional release function to two functions instantiated for that
 * one record, so the walks need not know the record's type. ProgramRecords hands out the table
 * without its end row, and the other two functions go through it instead of the array. The order
 * of the rows is behaviour: ResetProgram releases from the last row to the first, then resets from
 * the first to the last.
 */
#include "app/program.h"

#include "app/app_state.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "app/program_record.h"
#include "app/window_proc.h"
#include "audio/sound.h"
#include "core/clock.h"
#include "core/file_layer.h"
#include "core/input.h"
#include "core/number_text.h"
#include "core/random.h"
#include "core/score_file.h"
#include "core/tuning.h"
#include "game/board/board.h"
#include "game/rules/game_host.h"
#include "game/rules/game_rules.h"
#include "game/rules/game_state.h"
#include "game/rules/game_tick.h"
#include "game/rules/hero.h"
#include "game/rules/levels.h"
#include "game/rules/paths.h"
#include "game/rules/pieces.h"
#include "game/rules/saved_game.h"
#include "game/screens/chapter_scenes.h"
#include "game/ui/dialog_host.h"
#include "game/ui/dialogs.h"
#include "game/ui/button_menu.h"
#include "game/ui/control_panel.h"
#include "game/ui/widget_host.h"
#include "game/ui/button_panels.h"
#include "game/screens/frame_clock.h"
#include "game/screens/game_frame.h"
#include "game/screens/hud.h"
#include "game/screens/intro.h"
#include "game/screens/loading.h"
#include "game/screens/road_map.h"
#include "game/screens/screen_flags.h"
#include "game/screens/screen_flow.h"
#include "game/screens/tips.h"
#include "graphics/effects/effect_pool.h"
#include "graphics/effects/lens.h"
#include "graphics/load_passes.h"
#include "graphics/objects.h"
#include "graphics/palette/game_palette.h"
#include "graphics/pictures/bmp.h"
#include "graphics/pictures/spr24.h"
#include "graphics/renderer.h"
#include "graphics/sprite.h"
#include "graphics/text/text_layers.h"
#include "graphics/video/video.h"
#include "platform/platform.h"
#include "platform/posix/close_signals.h"

namespace tc {
namespace {

// Bottom floor first; released in the opposite order, so that a module's release may still
// reach the modules below it.
const ProgramRecord kRecords[] = {
    TC_PROGRAM_RECORD("platform", nullptr, plat::gPlatform),
    TC_PROGRAM_RECORD("platform/posix/close_signals", plat::posix::ReleaseCloseSignals,
                      plat::posix::gCloseSignals),
    TC_PROGRAM_RECORD("core/file_layer", CloseAllArchives, gFileLayer),
    TC_PROGRAM_RECORD("core/score_file", nullptr, gScoreFile),
    TC_PROGRAM_RECORD("core/clock", nullptr, gClock),
    TC_PROGRAM_RECORD("core/input", nullptr, gInput),
    TC_PROGRAM_RECORD("core/number_text", nullptr, gNumberText),
    TC_PROGRAM_RECORD("core/random", nullptr, gGameRandom),
    TC_PROGRAM_RECORD("core/tuning", nullptr, gTuning),
    TC_PROGRAM_RECORD("graphics/video", nullptr, gVideo),
    TC_PROGRAM_RECORD("graphics/palette", ReleasePalette, gPalette),
    TC_PROGRAM_RECORD("graphics/sprite", ReleaseSprites, gSprites),
    TC_PROGRAM_RECORD("graphics/load_passes", nullptr, gLoadPasses),
    TC_PROGRAM_RECORD("graphics/objects", nullptr, gObjects),
    TC_PROGRAM_RECORD("graphics/renderer", ReleaseRenderer, gRenderer),
    TC_PROGRAM_RECORD("graphics/pictures/bmp", nullptr, gBmp),
    TC_PROGRAM_RECORD("graphics/pictures/spr24", ReleaseSpr24, gSpr24),
    TC_PROGRAM_RECORD("graphics/text", ReleaseText, gText),
    TC_PROGRAM_RECORD("graphics/effects/effect_pool", nullptr, gEffects),
    TC_PROGRAM_RECORD("graphics/effects/lens", FreeLensSlots, gLens),
    TC_PROGRAM_RECORD("audio/mpeg/decoder", nullptr, gMpegDecoder),
    TC_PROGRAM_RECORD("audio/sound", ReleaseSound, gSound),
    TC_PROGRAM_RECORD("game/rules/game_state", nullptr, gGameState),
    TC_PROGRAM_RECORD("game/rules/game_host", nullptr, gGameHost),
    TC_PROGRAM_RECORD("game/rules/levels", nullptr, gLevels),
    TC_PROGRAM_RECORD("game/rules/saved_game", nullptr, gSavedGame),
    TC_PROGRAM_RECORD("game/rules/paths", nullptr, gPaths),
    TC_PROGRAM_RECORD("game/rules/hero", nullptr, gHero),
    TC_PROGRAM_RECORD("game/rules/pieces", nullptr, gPieces),
    TC_PROGRAM_RECORD("game/rules/game_tick", nullptr, gGameTick),
    TC_PROGRAM_RECORD("game/rules/game_rules", nullptr, gGameRules),
    TC_PROGRAM_RECORD("game/board", nullptr, gBoard),
    TC_PROGRAM_RECORD("game/ui/dialog_host", nullptr, gDialogHost),
    TC_PROGRAM_RECORD("game/ui/dialogs", nullptr, ui::gDialogs),
    TC_PROGRAM_RECORD("game/ui/widget_host", nullptr, gWidgetHost),
    TC_PROGRAM_RECORD("game/ui/control_panel", nullptr, gControlPanels),
    TC_PROGRAM_RECORD("game/ui/button_menu", nullptr, gButtonMenus),
    TC_PROGRAM_RECORD("game/ui/button_panels", nullptr, gButtonPanels),
    TC_PROGRAM_RECORD("game/screens/screen_flags", nullptr, gScreenFlags),
    TC_PROGRAM_RECORD("game/screens/frame_clock", nullptr, gFrameClock),
    TC_PROGRAM_RECORD("game/screens/hud", nullptr, gHud),
    TC_PROGRAM_RECORD("game/screens/road_map", nullptr, gRoadMap),
    TC_PROGRAM_RECORD("game/screens/loading", ReleaseLoading, gLoading),
    TC_PROGRAM_RECORD("game/screens/game_frame", nullptr, gGameFrame),
    TC_PROGRAM_RECORD("game/screens/intro", nullptr, gIntro),
    TC_PROGRAM_RECORD("game/screens/screen_flow", nullptr, gScreenFlow),
    TC_PROGRAM_RECORD("game/screens/chapter_scenes", nullptr, gChapterScenes),
    TC_PROGRAM_RECORD("game/screens/tips", nullptr, gTips),
    TC_PROGRAM_RECORD("app/app_state", nullptr, gApp),
    TC_PROGRAM_RECORD("app/message_queue", nullptr, gMessageQueue),
    TC_PROGRAM_RECORD("app/message_loop", nullptr, gMessageLoop),
    TC_PROGRAM_RECORD("app/window_proc", nullptr, gWindowProc),
    {"", nullptr, nullptr, nullptr},
};

}  // namespace

// The span looks into a constant array with static storage, so it stays valid for the whole run
// and copies nothing. A new module joins every walk by its row alone, placed after the rows of the
// modules its release function reaches and before the end row.
std::span<const ProgramRecord> ProgramRecords() {
  std::span<const ProgramRecord> all(kRecords);
  // The end row's function pointers are all null, and the walks call reset and isFresh unchecked,
  // so they must not reach it. The subtraction cannot wrap, as the end row itself keeps the array
  // from being empty.
  return all.first(all.size() - 1);  // without the list's end row
}

// Two full passes, not release and reset row by row. Resetting wipes the pointers and handles in a
// record and runs no destructor, so a reset before the release would lose what the record owns,
// and a release that looks into a lower module would find it already wiped.
void ResetProgram() {
  std::span<const ProgramRecord> records = ProgramRecords();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // Null marks a record with nothing to free here. The reset below has no such test, so a row
    // must supply one, as TC_PROGRAM_RECORD does.
    if (it->release != nullptr) it->release();
  }
  // Each record is rebuilt at its own address, so pointers to the record itself still hold, while
  // buffers reached through it are gone.
  for (const ProgramRecord& r : records) r.reset();
}

// The result may be larger than `max`: with max 2 and five differing records, two names are
// written and 5 is returned, so read only the smaller of the two. With max 0 nothing is written
// and `out` may be null.
int StaleProgramRecords(const char** out, int max) {
  int count = 0;
  for (const ProgramRecord& r : ProgramRecords()) {
    // A pointer inside a record is compared by its value, not by what it points to. Each check
    // builds a fresh record on the heap, so this walk allocates once per row.
    if (r.isFresh()) continue;
    // The names are the table's own string literals and must not be freed.
    if (count < max) out[count] = r.name;
    ++count;
  }
  return count;
}

}  // namespace tc
