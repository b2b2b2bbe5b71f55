// The high-score and report dialogs in their smallest form: on the headless backend each takes
// the script's next answer ("ok", "cancel", "yes", "no", or a name for the name box); where no
// answer is scripted (the real window) they answer OK and No at once.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/score_file.h"
#include "game/screens/widgets.h"
#include "platform/platform.h"

namespace tc {
namespace {

constexpr size_t kNameBoxChars = 10;  // what the name box takes

bool NextAnswer(std::string* answer) {
  plat::Platform* p = plat::Current();
  return p != nullptr && p->NextDialogAnswer(answer);
}

bool IsButton(const std::string& answer) {
  for (const char* word : {"ok", "cancel", "yes", "no"})
    if (strcasecmp(answer.c_str(), word) == 0) return true;
  return false;
}

}  // namespace

void ShowHighScores(int32_t row, int32_t /*score*/) {
  if (row >= kScoreRows) return;  // no dialog
  std::string answer;
  if (!NextAnswer(&answer) || row < 0 || IsButton(answer)) return;  // the name stays
  char* name = gScoreFile.currentPlayerName;
  std::memset(name, 0, kNameSize);
  std::memcpy(name, answer.data(), std::min(answer.size(), kNameBoxChars));
}

int32_t ShowSendScore() {
  std::string answer;
  if (!NextAnswer(&answer)) return 0;
  return strcasecmp(answer.c_str(), "yes") == 0 || strcasecmp(answer.c_str(), "ok") == 0 ? 1 : 0;
}

}  // namespace tc
