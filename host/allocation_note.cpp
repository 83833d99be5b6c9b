// One atomic pointer to a string literal: noting allocates nothing, so it is safe in the catch
// block of a std::bad_alloc.
#include "host/allocation_note.h"

#include <atomic>

namespace host {

namespace {

std::atomic<const char*> gFirst{nullptr};

}  // namespace

void noteAllocationFailure(const char* what) noexcept {
  const char* none = nullptr;
  gFirst.compare_exchange_strong(none, what);
}

const char* takeAllocationFailure() noexcept {
  return gFirst.exchange(nullptr);
}

}  // namespace host
