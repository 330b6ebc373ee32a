/*
 * Builds hidden names beside a given path, so the file under the new name lies in the same folder.
 * One function draws a random ending; the other gives the same name each time for the same path
 * and tail.
 */
#include "platform/descriptor_calls.h"

#include <cstdio>
#include <random>

#include "platform/file_system.h"

namespace platform::fd {

std::string hiddenNameBeside(const std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += kChars[random() % (sizeof kChars - 1)];
  return joinPath(parentDirectory(path), "." + fileNameOf(path) + "." + tail);
}

}  // namespace platform::fd

namespace platform {

std::string hiddenSibling(const std::string& path, std::string_view tail) {
  const size_t slash = path.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(path).substr(nameAt);
  if (1 + name.size() + tail.size() <= kLongestName)
    return path.substr(0, nameAt) + "." + std::string(name) + std::string(tail);
  // FNV-1a: names that share their head still differ in what follows the cut.
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08x", hash);
  // The dot, the tilde and eight hex digits take ten bytes, so a 20-byte tail leaves kLongestName
  // - 30 for the head. A tail must not exceed kLongestName - 10, since size_t cannot go below
  // zero.
  const size_t head = kLongestName - 1 - 1 - 8 - tail.size();
  return path.substr(0, nameAt) + "." + std::string(name.substr(0, head)) + "~" + tag +
         std::string(tail);
}

}  // namespace platform
