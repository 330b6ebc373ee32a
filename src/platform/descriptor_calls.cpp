/*
 * Builds a random hidden name in the file's own folder; the generator is seeded once per process,
 * and nothing here checks that the name is free.
 */
#include "platform/descriptor_calls.h"

#include <random>

#include "platform/file_system.h"

namespace platform::fd {

std::string hiddenNameBeside(const std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += kChars[random() % (sizeof kChars - 1)];
  return joinPath(parentDirectory(path), "." + baseName(path) + "." + tail);
}

}  // namespace platform::fd
