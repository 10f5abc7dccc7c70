#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

/// Compiles a locale that defines only numbers (decimal point, thousands separator and
/// grouping in localedef's notation) as directory/name; false when the locale compiler is not
/// available. The ASCII character set "ANSI_X3.4-1968" compiles much faster than UTF-8.
inline bool CompileNumericLocale(const std::filesystem::path& directory, const std::string& name,
                                 const std::string& decimal, const std::string& thousands,
                                 const std::string& grouping, const char* characterSet) {
  const std::filesystem::path source = directory / (name + ".src");
  std::ofstream(source) << "LC_NUMERIC\ndecimal_point \"" << decimal << "\"\nthousands_sep \"" << thousands
                        << "\"\ngrouping " << grouping << "\nEND LC_NUMERIC\n";
  const std::string command = "localedef -c -i " + source.string() + " -f " + characterSet + " " +
                              (directory / name).string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  return std::filesystem::exists(directory / name / "LC_NUMERIC");
}

/// A test whose locale variables (LC_ALL, LC_NUMERIC, LANG, LOCPATH) start unset and get their
/// old values back afterwards; MakeLocale compiles test locales into a private LOCPATH.
class LocaleEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }

  /// Compiles a numbers-only locale (see CompileNumericLocale) into the test's own locale
  /// directory, which becomes LOCPATH; false when that is not possible here.
  bool MakeLocale(const std::string& name, const std::string& decimal, const std::string& thousands,
                  const std::string& grouping, const char* characterSet) {
    if (directory_.empty()) {
      char pattern[] = "/tmp/korvelin-locale-XXXXXX";
      if (mkdtemp(pattern) == nullptr) return false;
      directory_ = pattern;
      setenv("LOCPATH", directory_.c_str(), 1);
    }
    return CompileNumericLocale(directory_, name, decimal, thousands, grouping, characterSet);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"};
  std::vector<std::optional<std::string>> saved_;
  std::string directory_;
};
