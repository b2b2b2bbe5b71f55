// The program's state: every module keeps what it changes while the program runs in one record
// of its own (the module declares the type and its one instance); the program lists them here so
// that one call makes a fresh program and a test can prove it did.
#pragma once

#include <cstddef>
#include <span>

namespace tc {

struct ProgramRecord {
  const char* name;         // the module, for messages
  void (*release)();        // frees what the record owns (buffers, files); may be null
  void (*reset)();          // the record back to its fresh value
  bool (*isFresh)();        // the record equals a fresh one
};

// Every module's record, bottom floor first.
std::span<const ProgramRecord> ProgramRecords();

// Frees what every record owns, top floor first, then gives every record its fresh value.
void ResetProgram();

// The names of the records that differ from a fresh value (empty after ResetProgram).
// Writes each name to `out` up to `max` entries; returns the count of differing records.
int StaleProgramRecords(const char** out, int max);

}  // namespace tc
