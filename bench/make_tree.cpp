// Writes one deterministic benchmark tree: every file's size and content follow from a fixed
// seed, so two machines (or two days) benchmark exactly the same bytes.
//
//   korvelin-make-tree KIND DIR [--dry-run]
//
// KIND is one of
//   big    8 files of 256 MiB in one directory
//   many   100,000 files of 1 to 16 KiB in 1,000 directories three levels deep (10 x 10 x 10)
//   mixed  20,000 files in 200 directories two levels deep (20 x 10); sizes log-uniform from
//          0 bytes to 64 MiB below the knee of 512 KiB and falling off as 1/size^2 above it,
//          which keeps every size class up to 64 MiB while the tree stays near 4 GiB (a plain
//          log-uniform spread up to 64 MiB would average 3.7 MB a file, 74 GB for the tree)
//   scale  1,000,000 files of 0 to 2 KiB in 100,000 leaf directories (100 x 1,000), 10 each
//
// DIR is created and filled; existing files of the same name are rewritten. With --dry-run only
// the totals are printed. Every file gets the same last-write time (2021-06-01 12:00:00 UTC).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr size_t kWriteChunk = 4 * kMiB;
constexpr time_t kFileTime = 1622548800;  // 2021-06-01 12:00:00 UTC

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256**: fast enough to fill files at several GB/s, and fully determined by its seed.
class Generator {
 public:
  explicit Generator(uint64_t seed) {
    for (uint64_t& word : state_) word = SplitMix64(seed);
  }
  uint64_t Next() {
    const uint64_t result = Rotate(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotate(state_[3], 45);
    return result;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  uint64_t Below(uint64_t bound) { return Next() % bound; }

 private:
  static uint64_t Rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t state_[4];
};

struct PlannedFile {
  std::string relativePath;
  uint64_t size;
  uint64_t seed;
};

struct Plan {
  std::vector<std::string> directories;  // Relative, parents before children.
  std::vector<PlannedFile> files;
};

std::string Numbered(const char* prefix, unsigned value, int width) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%0*u", prefix, width, value);
  return text;
}

uint64_t FileSeed(uint64_t treeSeed, uint64_t index) {
  uint64_t state = treeSeed ^ (index * 0xD1342543DE82EF95ull);
  return SplitMix64(state);
}

Plan PlanBig() {
  Plan plan;
  for (unsigned i = 0; i < 8; ++i) {
    plan.files.push_back({Numbered("big", i, 2) + ".bin", 256 * kMiB, FileSeed(0xB16, i)});
  }
  return plan;
}

Plan PlanMany() {
  Plan plan;
  Generator sizes(0x3A4F);
  unsigned index = 0;
  for (unsigned a = 0; a < 10; ++a) {
    const std::string first = Numbered("a", a, 1);
    plan.directories.push_back(first);
    for (unsigned b = 0; b < 10; ++b) {
      const std::string second = first + "/" + Numbered("b", b, 1);
      plan.directories.push_back(second);
      for (unsigned c = 0; c < 10; ++c) {
        const std::string third = second + "/" + Numbered("c", c, 1);
        plan.directories.push_back(third);
        for (unsigned f = 0; f < 100; ++f) {
          const uint64_t size = kKiB + sizes.Below(15 * kKiB + 1);
          plan.files.push_back({third + "/" + Numbered("f", f, 3) + ".dat", size,
                                FileSeed(0x3A4F, index++)});
        }
      }
    }
  }
  return plan;
}

uint64_t MixedSize(Generator& sizes) {
  constexpr double kLargest = 64.0 * kMiB;
  constexpr double kKnee = 512.0 * kKiB;
  const double logRange = std::log(kLargest + 1.0);
  for (;;) {
    const double size = std::floor(std::exp(sizes.Uniform() * logRange)) - 1.0;
    if (size <= kKnee || sizes.Uniform() < kKnee / size) {
      return static_cast<uint64_t>(size < 0.0 ? 0.0 : size);
    }
  }
}

Plan PlanMixed() {
  Plan plan;
  Generator sizes(0x313ED);
  unsigned index = 0;
  for (unsigned a = 0; a < 20; ++a) {
    const std::string first = Numbered("m", a, 2);
    plan.directories.push_back(first);
    for (unsigned b = 0; b < 10; ++b) {
      const std::string second = first + "/" + Numbered("n", b, 1);
      plan.directories.push_back(second);
      for (unsigned f = 0; f < 100; ++f) {
        plan.files.push_back({second + "/" + Numbered("x", f, 3) + ".bin", MixedSize(sizes),
                              FileSeed(0x313ED, index++)});
      }
    }
  }
  return plan;
}

Plan PlanScale() {
  Plan plan;
  Generator sizes(0x5CA1E);
  unsigned index = 0;
  for (unsigned a = 0; a < 100; ++a) {
    const std::string first = Numbered("s", a, 2);
    plan.directories.push_back(first);
    for (unsigned b = 0; b < 1000; ++b) {
      const std::string second = first + "/" + Numbered("t", b, 3);
      plan.directories.push_back(second);
      for (unsigned f = 0; f < 10; ++f) {
        plan.files.push_back({second + "/" + Numbered("g", f, 1) + ".txt",
                              sizes.Below(2 * kKiB + 1), FileSeed(0x5CA1E, index++)});
      }
    }
  }
  return plan;
}

bool MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "korvelin-make-tree: cannot create %s: %s\n", path.c_str(),
               std::strerror(errno));
  return false;
}

bool WriteFile(const std::string& path, const PlannedFile& file, std::vector<uint64_t>& buffer) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "korvelin-make-tree: cannot create %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  Generator content(file.seed);
  uint64_t left = file.size;
  bool ok = true;
  while (ok && left > 0) {
    const size_t chunk = left < kWriteChunk ? static_cast<size_t>(left) : kWriteChunk;
    const size_t words = (chunk + 7) / 8;
    for (size_t k = 0; k < words; ++k) buffer[k] = content.Next();
    const char* bytes = reinterpret_cast<const char*>(buffer.data());
    size_t done = 0;
    while (done < chunk) {
      const ssize_t written = write(fd, bytes + done, chunk - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        std::fprintf(stderr, "korvelin-make-tree: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
        ok = false;
        break;
      }
      done += static_cast<size_t>(written);
    }
    left -= chunk;
  }
  const struct timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
  if (ok && futimens(fd, times) != 0) {
    std::fprintf(stderr, "korvelin-make-tree: cannot set the time of %s: %s\n", path.c_str(),
                 std::strerror(errno));
    ok = false;
  }
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--dry-run") != 0)) {
    std::fprintf(stderr, "usage: korvelin-make-tree big|many|mixed|scale DIR [--dry-run]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::string root = argv[2];
  const bool dryRun = argc == 4;
  Plan plan;
  if (kind == "big") {
    plan = PlanBig();
  } else if (kind == "many") {
    plan = PlanMany();
  } else if (kind == "mixed") {
    plan = PlanMixed();
  } else if (kind == "scale") {
    plan = PlanScale();
  } else {
    std::fprintf(stderr, "korvelin-make-tree: unknown tree kind %s\n", kind.c_str());
    return 2;
  }
  uint64_t totalBytes = 0;
  uint64_t largest = 0;
  for (const PlannedFile& file : plan.files) {
    totalBytes += file.size;
    if (file.size > largest) largest = file.size;
  }
  std::printf("%s: %zu files, %zu directories below the root, %llu bytes (%.2f GiB), largest %llu\n",
              kind.c_str(), plan.files.size(), plan.directories.size(),
              static_cast<unsigned long long>(totalBytes),
              static_cast<double>(totalBytes) / (1024.0 * kMiB),
              static_cast<unsigned long long>(largest));
  if (dryRun) return 0;

  if (!MakeDirectory(root)) return 1;
  for (const std::string& directory : plan.directories) {
    if (!MakeDirectory(root + "/" + directory)) return 1;
  }
  std::vector<uint64_t> buffer(kWriteChunk / 8);
  for (const PlannedFile& file : plan.files) {
    if (!WriteFile(root + "/" + file.relativePath, file, buffer)) return 1;
  }
  return 0;
}
