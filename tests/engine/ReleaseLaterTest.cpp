#include "engine/ReleaseLater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Records where and how often the objects handed over were let go.
struct Tracked {
  struct Counts {
    std::atomic<int> released{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
  };
  explicit Tracked(Counts& counts) : counts_(counts) {}
  ~Tracked() {
    {
      std::lock_guard<std::mutex> lock(counts_.mutex);
      counts_.threads.insert(std::this_thread::get_id());
    }
    counts_.released.fetch_add(1);
  }
  Counts& counts_;
};

// Everything handed over is let go exactly once, by the end at the latest; what fills whole
// batches is let go beside the caller, on another thread; an object someone else still holds
// lives on with that holder.
TEST(ReleaseLaterTest, EverythingHandedOverIsLetGoOnceAndBesideTheCaller) {
  Tracked::Counts counts;
  constexpr int kObjects = 1000;  // several whole batches and a part of one
  std::shared_ptr<Tracked> stillHeld;
  {
    ReleaseLater released;
    for (int k = 0; k < kObjects; ++k) {
      auto object = std::make_shared<const Tracked>(counts);
      if (k == 7) stillHeld = std::const_pointer_cast<Tracked>(object);
      released.Add(std::move(object));
    }
    released.Add(nullptr);  // nothing to let go
  }
  EXPECT_EQ(counts.released.load(), kObjects - 1);
  bool releaserSeen = false;
  {
    std::lock_guard<std::mutex> lock(counts.mutex);
    for (const std::thread::id& id : counts.threads) releaserSeen = releaserSeen || id != std::this_thread::get_id();
  }
  EXPECT_TRUE(releaserSeen) << "nothing was let go beside the caller";
  stillHeld.reset();
  EXPECT_EQ(counts.released.load(), kObjects);
}

}  // namespace
