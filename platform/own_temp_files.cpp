#include "platform/own_temp_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace quirno::own_temp_files {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;

struct Slot {
  std::atomic<bool> used{false};
  char path[kPathMax];
};

std::array<Slot, kSlots> slots;

}  // namespace

int Remember(const std::string& path) noexcept {
  if (path.empty() || path.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots[static_cast<std::size_t>(i)];
    if (s.used.load()) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.used.store(true);
    return i;
  }
  return -1;
}

void Forget(int slot) noexcept {
  if (slot >= 0 && slot < kSlots) slots[static_cast<std::size_t>(slot)].used.store(false);
}

void RemoveAll() noexcept {
  for (Slot& s : slots) {
    if (s.used.load()) ::unlink(s.path);
  }
}

}  // namespace quirno::own_temp_files
