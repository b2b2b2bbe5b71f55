// The tuning file. The registry and the file reader land with the core-data work; until then
// there is nothing to read and the defaults stand.
#pragma once

namespace tc {

int LoadTuningFile();  // 1 when a tuning file was read

}  // namespace tc
