// The program's own malloc, for searches that copy the whole game inside one process.
//
// `tickle solve` restarts itself with TICKLE_COPYABLE_HEAP=1. A process started so takes every
// allocation from one reserved region whose bookkeeping lives at its start: the region's used part
// holds the whole heap, free lists and all, so copying it back puts every object of the game where
// and as it was (see app/process_image.h). Any other process hands every call on to the C
// library's allocator unchanged.
//
// Blocks come in size classes (16-byte steps up to 512 bytes, then four per power of two), each
// with a 16-byte header naming its class; a freed block goes on its class's list and is reused as
// it is. Nothing is returned to the system: a search's heap is small and lives as long as it does.
// Only the executable defines these functions, so every library of the process allocates here.

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/process_image.h"

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}
extern char** environ;

namespace {

constexpr size_t kReserve = size_t(64) << 30;  // address space only: pages are used as touched
constexpr size_t kHeader = 16;
constexpr int kSmallClasses = 32;               // 16 .. 512 bytes
constexpr int kClasses = kSmallClasses + 4 * 31;  // then four per power of two, up to 2^40

struct Bookkeeping {
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  size_t top = 0;  // offset of the first byte never handed out
  void* free[kClasses] = {};
};

struct BlockHeader {
  uint32_t sizeClass;  // kFiller: a gap left by an aligned block, of `gap` bytes
  uint32_t mark;       // kInUse or kFree
  uint64_t gap;
};
constexpr uint32_t kInUse = 0x7ea7b10c;
constexpr uint32_t kFree = 0x7ea7f4ee;
constexpr uint32_t kFiller = 0xffffffff;
// A free block this large keeps only its header and list link in an image.
constexpr size_t kSkippedFree = 4096;

// 0: not decided yet (the environment is not readable yet), 1: the C library's, 2: ours.
int gMode = 0;
char* gBase = nullptr;

Bookkeeping& Books() { return *reinterpret_cast<Bookkeeping*>(gBase); }

bool Ours() {
  if (gMode == 0 && environ) {
    const char* v = getenv("TICKLE_COPYABLE_HEAP");
    gMode = 1;
    if (v && v[0] == '1') {
      void* p = mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p != MAP_FAILED) {
        gBase = static_cast<char*>(p);
        new (gBase) Bookkeeping();
        Books().top = (sizeof(Bookkeeping) + 15) & ~size_t(15);
        gMode = 2;
      }
    }
  }
  return gMode == 2;
}

bool InHeap(const void* p) {
  return gBase && static_cast<const char*>(p) >= gBase && static_cast<const char*>(p) < gBase + kReserve;
}

size_t ClassSize(int c) {
  if (c < kSmallClasses) return size_t(c + 1) * 16;
  const int p = 9 + (c - kSmallClasses) / 4;
  const int q = (c - kSmallClasses) % 4 + 1;
  return (size_t(1) << p) + size_t(q) * (size_t(1) << (p - 2));
}

int ClassOf(size_t n) {
  if (n <= 512) return n == 0 ? 0 : int((n - 1) / 16);
  const int p = 63 - __builtin_clzll(n - 1);  // 2^p < n <= 2^(p+1)
  const size_t step = size_t(1) << (p - 2);
  const int q = int((n - (size_t(1) << p) + step - 1) / step);  // 1..4
  return kSmallClasses + (p - 9) * 4 + (q - 1);
}

struct Locked {
  Locked() {
    while (Books().lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Locked() { Books().lock.clear(std::memory_order_release); }
};

// A block of class `c` whose user part starts at a multiple of `align` (16 or more).
void* Take(size_t n, size_t align) {
  if (n > (size_t(1) << 40)) {
    errno = ENOMEM;
    return nullptr;
  }
  const int c = ClassOf(n);
  Locked lock;
  Bookkeeping& b = Books();
  if (align <= 16 && b.free[c]) {
    void* p = b.free[c];
    b.free[c] = *static_cast<void**>(p);
    reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - kHeader)->mark = kInUse;
    return p;
  }
  size_t user = (b.top + kHeader + align - 1) & ~(align - 1);
  const size_t end = user + ClassSize(c);
  if (end > kReserve) {
    errno = ENOMEM;
    return nullptr;
  }
  if (user - kHeader > b.top) {  // the blocks stay walkable from the first to the last
    auto* filler = reinterpret_cast<BlockHeader*>(gBase + b.top);
    filler->sizeClass = kFiller;
    filler->mark = kInUse;
    filler->gap = user - kHeader - b.top;
  }
  b.top = end;
  auto* h = reinterpret_cast<BlockHeader*>(gBase + user - kHeader);
  h->sizeClass = uint32_t(c);
  h->mark = kInUse;
  h->gap = 0;
  return gBase + user;
}

BlockHeader* HeaderOf(void* p) { return reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - kHeader); }

void Give(void* p) {
  BlockHeader* h = HeaderOf(p);
  if (h->mark != kInUse || h->sizeClass >= uint32_t(kClasses)) abort();  // not a block in use here
  Locked lock;
  Bookkeeping& b = Books();
  h->mark = kFree;
  *static_cast<void**>(p) = b.free[h->sizeClass];
  b.free[h->sizeClass] = p;
}

size_t UsableSize(void* p) { return ClassSize(int(HeaderOf(p)->sizeClass)); }

// The parts of the heap an image keeps, in address order: everything up to the last block handed
// out, less the insides of large free blocks (what a free block holds does not matter).
void ForEachKept(void (*keep)(const char* start, size_t bytes, void* context), void* context) {
  const size_t top = Books().top;
  size_t runStart = 0;
  size_t at = (sizeof(Bookkeeping) + 15) & ~size_t(15);
  while (at < top) {
    const auto* h = reinterpret_cast<const BlockHeader*>(gBase + at);
    if (h->sizeClass == kFiller) {
      at += h->gap;
      continue;
    }
    const size_t size = ClassSize(int(h->sizeClass));
    if (h->mark == kFree && size >= kSkippedFree) {
      const size_t link = at + kHeader + sizeof(void*);
      keep(gBase + runStart, link - runStart, context);
      runStart = at + kHeader + size;
    }
    at += kHeader + size;
  }
  if (top > runStart) keep(gBase + runStart, top - runStart, context);
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
  if (!Ours()) return __libc_malloc(n);
  return Take(n, 16);
}

void free(void* p) {
  if (!p) return;
  if (!InHeap(p)) return __libc_free(p);
  Give(p);
}

void* calloc(size_t count, size_t size) {
  if (!Ours()) return __libc_calloc(count, size);
  size_t n = 0;
  if (__builtin_mul_overflow(count, size, &n)) {
    errno = ENOMEM;
    return nullptr;
  }
  void* p = Take(n, 16);
  if (p) std::memset(p, 0, n);
  return p;
}

void* realloc(void* p, size_t n) {
  if (p && !InHeap(p)) return __libc_realloc(p, n);
  if (!Ours()) return __libc_realloc(p, n);
  if (!p) return Take(n, 16);
  if (n == 0) {
    Give(p);
    return nullptr;
  }
  const size_t have = UsableSize(p);
  if (n <= have) return p;
  void* q = Take(n, 16);
  if (!q) return nullptr;
  std::memcpy(q, p, have);
  Give(p);
  return q;
}

void* memalign(size_t align, size_t n) {
  if (!Ours()) return __libc_memalign(align, n);
  if (align == 0 || (align & (align - 1)) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  return Take(n, align < 16 ? 16 : align);
}

void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }

int posix_memalign(void** out, size_t align, size_t n) {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) { return memalign(size_t(sysconf(_SC_PAGESIZE)), n); }

void* pvalloc(size_t n) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return memalign(page, (n + page - 1) & ~(page - 1));
}

size_t malloc_usable_size(void* p) {
  if (!p) return 0;
  if (InHeap(p)) return UsableSize(p);
  using Fn = size_t (*)(void*);
  static Fn libc = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "malloc_usable_size"));
  return libc ? libc(p) : 0;
}

}  // extern "C"

namespace tickle {

void UseCopyableHeapIfStartedSo() {
  if (!Ours()) return;
  SetCopyableHeap(CopyableHeap{&ForEachKept});
}

}  // namespace tickle
