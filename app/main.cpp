// The executable: picks the backend, runs the program, and turns a failed frame shot of a
// scripted run into a failure.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/backend.h"
#include "app/entry.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string ignored;
  bool windowed = tc::plat::GetEnvironment("TUMBCROP_WINDOWED", &ignored);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windowed") == 0) {
      windowed = true;
      continue;
    }
    args.emplace_back(argv[i]);
  }
  // The restart after a video-mode change passes only "/R"; the environment carries the window
  // choice over to the new copy.
  if (windowed) tc::plat::SetEnvironment("TUMBCROP_WINDOWED", "1");

  std::string error;
  tc::Backend backend = tc::CreateBackendFromEnvironment(windowed, &error);
  if (!backend.platform) {
    std::fprintf(stderr, "tumblecrop: %s\n", error.c_str());
    return tc::kExitStartupFailed;
  }
  int code = tc::RunProgram(args, *backend.platform);
  if (backend.headless != nullptr && !backend.headless->ShotError().empty() && code == 0) code = 2;
  return code;
}
