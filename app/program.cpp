#include "app/program.h"

#include "app/app_state.h"
#include "app/message_loop.h"
#include "app/message_queue.h"
#include "app/program_record.h"
#include "app/window_proc.h"
#include "core/clock.h"
#include "core/file_layer.h"
#include "core/input.h"
#include "core/number_text.h"
#include "core/random.h"
#include "core/score_file.h"
#include "core/tuning.h"
#include "game/screens/frame_clock.h"
#include "game/screens/screen_flags.h"
#include "graphics/palette/inverse_colour_table.h"
#include "graphics/video/video.h"

namespace tc {
namespace {

// Bottom floor first; released in the opposite order, so that a module's release may still
// reach the modules below it.
const ProgramRecord kRecords[] = {
    // Each module adds its row as its state moves into its record:
    // TC_PROGRAM_RECORD("graphics/sprite", ReleaseSprites, gSprites),
    TC_PROGRAM_RECORD("core/clock", nullptr, gClock),
    TC_PROGRAM_RECORD("core/input", nullptr, gInput),
    TC_PROGRAM_RECORD("core/number_text", nullptr, gNumberText),
    TC_PROGRAM_RECORD("core/random", nullptr, gGameRandom),
    TC_PROGRAM_RECORD("core/tuning", nullptr, gTuning),
    TC_PROGRAM_RECORD("app/app_state", nullptr, gApp),
    TC_PROGRAM_RECORD("app/message_queue", nullptr, gMessageQueue),
    TC_PROGRAM_RECORD("app/message_loop", nullptr, gMessageLoop),
    TC_PROGRAM_RECORD("app/window_proc", nullptr, gWindowProc),
    {"", nullptr, nullptr, nullptr},
};

// Modules whose state is not in a record yet: their old resets, in their old order.
void ResetUnrecordedModules() {
  ResetScreenFlags();
  ResetFrameClockState();
  ResetScoreFileState();
  ResetVideoState();
  ResetPaletteState();
  CloseAllArchives();
}

}  // namespace

std::span<const ProgramRecord> ProgramRecords() {
  std::span<const ProgramRecord> all(kRecords);
  return all.first(all.size() - 1);  // without the list's end row
}

void ResetProgram() {
  std::span<const ProgramRecord> records = ProgramRecords();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->release != nullptr) it->release();
  }
  // The old resets may still call into recorded modules (the score file's defaults draw a
  // random number), so the records are made fresh after them.
  ResetUnrecordedModules();
  for (const ProgramRecord& r : records) r.reset();
}

int StaleProgramRecords(const char** out, int max) {
  int count = 0;
  for (const ProgramRecord& r : ProgramRecords()) {
    if (r.isFresh()) continue;
    if (count < max) out[count] = r.name;
    ++count;
  }
  return count;
}

}  // namespace tc
