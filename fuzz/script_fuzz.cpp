// Headless scripts come from files: any bytes must parse into events or a line-numbered error,
// never a crash, and every accepted event must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tc::plat::ScriptEvent> events;
  std::string error;
  bool ok = tc::plat::ParseScript(text, &events, &error);
  if (!ok && error.rfind("script line ", 0) != 0) std::abort();
  uint64_t last = 0;
  for (const tc::plat::ScriptEvent& e : events) {
    if (e.atMs < last) std::abort();  // events are in time order
    last = e.atMs;
    if (e.kind == tc::plat::ScriptEvent::Kind::Input &&
        (e.event.x < 0 || e.event.x > 1023 || e.event.y < 0 || e.event.y > 767))
      std::abort();
    if (e.kind == tc::plat::ScriptEvent::Kind::Shot &&
        e.text.find_first_of("/\\.") != std::string::npos)
      std::abort();
  }
  return 0;
}
