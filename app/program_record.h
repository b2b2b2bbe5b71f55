// How a module's record joins the program: reset by value-initialising it in place (no copy of a
// large record on the stack), compared with a fresh value byte for byte.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

#include "app/program.h"

namespace tc::program_detail {

template <auto* Record>
void ResetRecord() {
  using T = std::remove_pointer_t<decltype(Record)>;
  static_assert(std::is_trivially_destructible_v<T>, "a record owns no destructor");
  ::new (static_cast<void*>(Record)) T();
}

template <auto* Record>
bool IsFreshRecord() {
  using T = std::remove_pointer_t<decltype(Record)>;
  static_assert(std::is_trivially_copyable_v<T>, "records are compared byte for byte");
  auto fresh = std::make_unique<T>();
  return std::memcmp(static_cast<const void*>(fresh.get()), static_cast<const void*>(Record),
                     sizeof(T)) == 0;
}

}  // namespace tc::program_detail

// One row of the program's list: the module name, its release function (or nullptr) and its
// record instance.
#define TC_PROGRAM_RECORD(name, release, instance)                                  \
  ProgramRecord {                                                                    \
    name, release, &program_detail::ResetRecord<&instance>,                          \
        &program_detail::IsFreshRecord<&instance>                                    \
  }
