// How a module's record joins the program: reset by value-initialising it in place (no copy of a
// large record on the stack), compared with a fresh value byte for byte.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

#include "app/program.h"

namespace tc::program_detail {

// Value-initialising a type with member initialisers leaves its padding as it was, so both the
// reset and the fresh value are built over zeroed bytes: equal records then compare equal.
template <auto* Record>
void ResetRecord() {
  using T = std::remove_pointer_t<decltype(Record)>;
  static_assert(std::is_trivially_destructible_v<T>, "a record owns no destructor");
  std::memset(static_cast<void*>(Record), 0, sizeof(T));
  ::new (static_cast<void*>(Record)) T();
}

template <auto* Record>
bool IsFreshRecord() {
  using T = std::remove_pointer_t<decltype(Record)>;
  static_assert(std::is_trivially_copyable_v<T>, "records are compared byte for byte");
  struct alignas(T) Bytes {
    unsigned char bytes[sizeof(T)];
  };
  auto buffer = std::make_unique<Bytes>();  // zeroed
  const T* fresh = ::new (static_cast<void*>(buffer->bytes)) T();
  return std::memcmp(static_cast<const void*>(fresh), static_cast<const void*>(Record),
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
