// CWS bodies whatever their header's FileLength says: the buffer grows to what the data holds,
// and a small file that claims a huge length allocates little.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <random>

#include "swf/format/container.h"
#include "swf/format/movie.h"
#include "swf_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The AddressSanitizer runtime's allocator interface (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#define TL_CAN_WATCH_ALLOCATIONS 1
#endif

namespace {

using swftest::Bytes;
using swftest::SwfBuilder;

// The largest single allocation and the peak of live heap bytes while a watch is open.
struct AllocationWatch {
  static inline std::atomic<bool> open{false};
  static inline std::atomic<std::size_t> live{0}, peak{0}, largest{0};

  AllocationWatch() {
#ifdef TL_CAN_WATCH_ALLOCATIONS
    static const bool installed = [] {
      return __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    }();
    (void)installed;
#endif
    live = 0;
    peak = 0;
    largest = 0;
    open = true;
  }
  ~AllocationWatch() { open = false; }

  static void OnMalloc(const volatile void*, std::size_t size) {
    if (!open) return;
    const std::size_t now = live += size;
    for (std::size_t p = peak; now > p && !peak.compare_exchange_weak(p, now);) {}
    for (std::size_t l = largest; size > l && !largest.compare_exchange_weak(l, size);) {}
  }
  static void OnFree(const volatile void* ptr) {
#ifdef TL_CAN_WATCH_ALLOCATIONS
    if (!open) return;
    const std::size_t size = __sanitizer_get_allocated_size(ptr);
    // Blocks from before the watch opened may be freed during it.
    for (std::size_t l = live; !live.compare_exchange_weak(l, l > size ? l - size : 0);) {}
#else
    (void)ptr;
#endif
  }
};

#ifdef TL_CAN_WATCH_ALLOCATIONS
#define REQUIRE_ALLOCATION_WATCH() (void)0
#else
#define REQUIRE_ALLOCATION_WATCH() GTEST_SKIP() << "allocations are watched through the sanitizer's hooks, absent here"
#endif

// A movie of `frames` frames whose body is padded with `payload` bytes of binary data that
// compress the better the smaller `alphabet` is.
Bytes MovieWithPayload(int frames, std::size_t payload, int alphabet) {
  SwfBuilder b;
  b.frameCount = static_cast<std::uint16_t>(frames);
  Bytes data(payload);
  std::mt19937 rng(7);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(alphabet > 1 ? rng() % alphabet : 0);
  b.tag(87, data);  // DefineBinaryData
  for (int i = 0; i < frames; ++i) b.showFrame();
  b.end();
  return b.fws();
}

TEST(SwfInflate, FileLengthIsOnlyAGuess) {
  struct Case {
    const char* why;
    Bytes fws;
    std::uint32_t claimed;  // 0: the true length
  };
  const Bytes body = MovieWithPayload(7, 600 * 1024, 16);  // compresses about two to one
  const Bytes zeros = MovieWithPayload(4, 4 * 1024 * 1024, 1);  // compresses a thousand to one
  const Case cases[] = {
      {"understated by hundreds of KB", body, 1000},
      {"understated by half", body, static_cast<std::uint32_t>(body.size() / 2)},
      {"understated below the header", body, 3},
      {"true, far beyond the first guess", zeros, 0},
      {"overstated", body, 200u << 20},
      {"the largest value", body, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Bytes file = SwfBuilder::cwsOf(c.fws);
    if (c.claimed) swftest::setLength(file, c.claimed);
    auto movie = swf::loadMovie(file);
    ASSERT_TRUE(movie.ok()) << movie.error().message;
    EXPECT_EQ(movie->totalFrames(), c.fws == body ? 7u : 4u);
    ASSERT_EQ(movie->data.size(), c.fws.size());
    EXPECT_TRUE(std::equal(movie->data.begin() + 8, movie->data.end(), c.fws.begin() + 8));
    EXPECT_LE(movie->data.capacity(), movie->data.size() + movie->data.size() / 8);
  }
}

TEST(SwfInflate, ASmallFileClaimingAHugeLengthAllocatesLittle) {
  REQUIRE_ALLOCATION_WATCH();
  Bytes file = SwfBuilder::cwsOf(MovieWithPayload(2, 3000, 64));
  ASSERT_LT(file.size(), 4096u);
  swftest::setLength(file, 200u << 20);
  std::size_t largest = 0;
  {
    AllocationWatch watch;
    auto movie = swf::loadMovie(file);
    largest = AllocationWatch::largest;
    ASSERT_TRUE(movie.ok()) << movie.error().message;
    EXPECT_EQ(movie->totalFrames(), 2u);
  }
  EXPECT_GT(largest, 0u) << "the watch saw no allocation at all";
  EXPECT_LT(largest, 256u * 1024) << "largest single allocation";
}

// The buffer grows once, to the size the data holds, so loading never holds much more than
// the result (and zlib's and the parser's small buffers).
TEST(SwfInflate, PeakMemoryStaysNearTheResult) {
  REQUIRE_ALLOCATION_WATCH();
  const Bytes fws = MovieWithPayload(3, 8 * 1024 * 1024, 1);
  for (std::uint32_t claimed : {std::uint32_t(fws.size()), 1000u, 200u << 20}) {
    SCOPED_TRACE(claimed);
    Bytes file = SwfBuilder::cwsOf(fws);
    swftest::setLength(file, claimed);
    std::size_t peak = 0;
    {
      AllocationWatch watch;
      auto image = swf::unpackContainer(file, swf::LoadOptions{}.maxUncompressed);
      peak = AllocationWatch::peak;
      ASSERT_TRUE(image.ok()) << image.error().message;
      EXPECT_EQ(image->image.size(), fws.size());
    }
    EXPECT_GT(peak, fws.size()) << "the watch missed the result itself";
    EXPECT_LT(peak, fws.size() + fws.size() / 4 + 512 * 1024);
  }
}

TEST(SwfInflate, ABodyPastTheCapIsRefusedWithoutAllocatingIt) {
  REQUIRE_ALLOCATION_WATCH();
  const Bytes file = SwfBuilder::cwsOf(MovieWithPayload(1, 16 * 1024 * 1024, 1));
  std::size_t largest = 0;
  {
    AllocationWatch watch;
    auto image = swf::unpackContainer(file, 4 * 1024 * 1024);
    largest = AllocationWatch::largest;
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error().code, swf::ErrorCode::TooLarge);
  }
  EXPECT_LT(largest, 1024u * 1024);
}

}  // namespace
