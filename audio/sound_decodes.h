// The sound table's MPEG rows decoded ahead on worker threads while the rest of the game loads.
// The files are read on the starting thread (the file layer is not shared); each worker decodes
// whole streams on its own, and the dither is drawn stream after stream in the table's order,
// so every row gets the PCM a decode of the rows in turn gives. While decodes are running the
// decoder's dither generator is theirs: nothing else may decode or reseed it until they are
// finished.
#pragma once

#include "audio/mpeg/decoder.h"

namespace tc {

struct SoundDecodeJobs;  // the running decodes, owned through gSound.decodeJobs

// Starts the decodes; nothing when they are running already, when no worker can be started or
// when any row's file cannot be read (LoadAllSounds then decodes every row itself).
void StartSoundDecodes();
// The decode of the table's row `row` when one is running: waits for it, hands its PCM to *out
// (the caller owns it) and gives 1 with DecodeWacToPcm's result in *result; 0 when none runs.
int TakeSoundDecode(int row, DecodedSoundInfo* out, int* result);
// Waits for every worker and frees what was not taken.
void FinishSoundDecodes();

}  // namespace tc
