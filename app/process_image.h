// A copy of everything a game in this process is made of, to put back later: the search plays a
// position, keeps its image, plays one swap from it, puts the image back and plays the next, all
// in one process (a fork per swap costs milliseconds of the kernel's time).
//
// It works only in a process whose heap can be copied (app/copyable_heap.cpp: `tickle solve`
// starts itself so; sanitizer builds and tests never are). The image holds the heap's used part
// (the objects and the allocator's own lists) and the writable data of the game's libraries and
// of Box2D and Bullet (their globals). Putting it back is exact because every address stays the
// same. What lies elsewhere is not kept: the caller's own bookkeeping must live outside the heap
// (`OutsideHeap`), and the process must run one thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace tickle {

struct CopyableHeap {
  /// Calls `keep` for each part of the heap an image must hold, in address order.
  void (*forEachKept)(void (*keep)(const char* start, size_t bytes, void* context), void* context) = nullptr;
};

/// Called by the program when its heap can be copied.
void SetCopyableHeap(CopyableHeap heap);
/// Defined by the program (app/copyable_heap.cpp) where it can be; sets the heap above when the
/// process was started with TICKLE_COPYABLE_HEAP=1.
void UseCopyableHeapIfStartedSo();

class ProcessImage {
 public:
  /// Whether images can be taken here: a copyable heap and a single thread.
  static bool Available();

  ProcessImage() = default;
  ~ProcessImage();
  ProcessImage(const ProcessImage&) = delete;
  ProcessImage& operator=(const ProcessImage&) = delete;

  /// Copies the process as it is now (replacing an earlier image).
  void Take();
  /// Puts the process back as it was at `Take`.
  void Restore() const;
  size_t bytes() const { return heapBytes_ + dataBytes_; }

 private:
  struct Part {
    char* start;
    size_t bytes;
  };
  void Reserve(size_t bytes);
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t heapBytes_ = 0;
  size_t dataBytes_ = 0;
  Part* parts_ = nullptr;  // the heap's kept parts (outside the heap)
  size_t partCount_ = 0, partCapacity_ = 0;
};

/// An allocator for containers that must survive `ProcessImage::Restore`: it takes memory from
/// the C library's own allocator, which no image covers.
template <class T>
struct OutsideHeap {
  using value_type = T;
  OutsideHeap() = default;
  template <class U>
  OutsideHeap(const OutsideHeap<U>&) {}
  T* allocate(size_t n) {
    void* p = __libc_malloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { __libc_free(p); }
  template <class U>
  bool operator==(const OutsideHeap<U>&) const { return true; }
};

}  // namespace tickle
