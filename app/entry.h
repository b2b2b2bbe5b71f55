// The program: start-up in its fixed order, the message loop, shut-down.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tc {

constexpr int kExitStartupFailed = 1;  // every start-up ending: one line on stderr
constexpr int kExitDialogUnanswered = 3;  // a scripted run left a dialog unanswered

// Runs the program with argv[1..] on `platform`; returns the exit code.
int RunProgram(const std::vector<std::string>& args, plat::Platform& platform);

// Scans the joined command line for "/0" and "/R" (case-sensitive, anywhere).
void ScanCommandLine(const std::string& commandLine, int* safeVideo, int* restarted);

}  // namespace tc
