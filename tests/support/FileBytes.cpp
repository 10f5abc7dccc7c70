/*
 * Moves whole files in binary mode, so line ends and NUL bytes pass unchanged between a test's
 * strings and the disk.
 */
#include "tests/support/FileBytes.h"

#include <fstream>
#include <sstream>

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}
