#pragma once

#include <filesystem>
#include <string>

/// A whole file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

/// Writes a whole file, creating its directories.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
