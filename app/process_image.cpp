/*
 * Copies the kept heap parts and the writable globals of chosen modules into one buffer, and
 * writes them back to the same addresses later. Take lists the parts, sizes the buffer, then
 * copies heap first and globals second; Restore walks the same lists in the same order, so the two
 * must change together. The buffer comes from mmap and the part list from the C library's
 * allocator, because bookkeeping inside the copied heap would itself be rolled back.
 */
#include "app/process_image.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tickle {

namespace {

// Its function pointer stays null until SetCopyableHeap is called, and Available then answers
// false.
CopyableHeap gHeap;

struct Range {
  char* start;
  size_t size;
};

// The writable data (.data and .bss, less what the linker made read-only after relocation) of the
// executable, the game's libraries and the physics libraries: the globals a game's play changes.
struct Ranges {
  // A fixed array, so that collecting the ranges allocates nothing.
  Range at[256];
  int count = 0;
};

bool Kept(std::string_view name) {
  if (name.empty()) return true;  // the executable
  // The leading slash ties the match to the start of a file name. Other modules, the C library
  // among them, keep their state across a Restore.
  for (std::string_view part : {"/libtickle_", "/libbox2d", "/libBullet", "/libLinearMath"})
    if (name.find(part) != std::string_view::npos) return true;
  return false;
}

int AddModule(dl_phdr_info* info, size_t, void* data) {
  auto& ranges = *static_cast<Ranges*>(data);
  if (!Kept(info->dlpi_name ? info->dlpi_name : "")) return 0;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t roStart = 0, roEnd = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_GNU_RELRO) continue;
    // Both ends round down, since a page only partly covered stays writable. With 4096-byte pages,
    // a region from 0x3d90 of 0x270 bytes becomes 0x3000 to 0x4000, and a segment starting at
    // 0x3d90 is then copied from 0x4000 on.
    roStart = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
    roEnd = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(page - 1);
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    // The size in memory, not in the file, so that zero-initialised data is included.
    uintptr_t end = start + ph.p_memsz;
    // The read-only part lies at the start of the segment.
    if (roEnd > start && roStart <= start) start = roEnd < end ? roEnd : end;
    if (end > start && ranges.count < 256) ranges.at[ranges.count++] = {reinterpret_cast<char*>(start), end - start};
  }
  return 0;
}

// Built on the first call, which Take makes before it copies anything; modules loaded later are
// not in the list.
const Ranges& DataRanges() {
  static Ranges ranges = [] {
    Ranges r;
    dl_iterate_phdr(&AddModule, &r);
    return r;
  }();
  return ranges;
}

int Threads() {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  // The newline ties the match to the start of a line, and 9 is the length of the text searched
  // for. A failure gives -1, which Available treats as not single-threaded.
  const char* t = std::strstr(buf, "\nThreads:");
  return t ? std::atoi(t + 9) : -1;
}

}  // namespace

void SetCopyableHeap(CopyableHeap heap) { gHeap = heap; }

bool ProcessImage::Available() { return gHeap.forEachKept && Threads() == 1; }

ProcessImage::~ProcessImage() {
  if (buffer_) munmap(buffer_, capacity_);
  __libc_free(parts_);
}

void ProcessImage::Reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  if (buffer_) munmap(buffer_, capacity_);
  // Leaves room to grow: 100 MiB asked for gives 126 MiB, so slightly larger images reuse the
  // buffer. Old contents are dropped, as Take rewrites them all.
  capacity_ = bytes + bytes / 4 + (size_t(1) << 20);
  void* p = mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();  // no memory left for the search to go on
  buffer_ = static_cast<char*>(p);
}

void ProcessImage::Take() {
  partCount_ = 0;
  heapBytes_ = 0;
  // From this listing until the last copy nothing may allocate on the copied heap, or the list
  // would no longer match it.
  gHeap.forEachKept(
      [](const char* start, size_t bytes, void* context) {
        auto& self = *static_cast<ProcessImage*>(context);
        if (self.partCount_ == self.partCapacity_) {
          self.partCapacity_ = self.partCapacity_ ? self.partCapacity_ * 2 : 256;
          void* p = __libc_realloc(self.parts_, self.partCapacity_ * sizeof(Part));
          if (!p) std::abort();
          self.parts_ = static_cast<Part*>(p);
        }
        self.parts_[self.partCount_++] = {const_cast<char*>(start), bytes};
        self.heapBytes_ += bytes;
      },
      this);
  const Ranges& ranges = DataRanges();
  dataBytes_ = 0;
  for (int i = 0; i < ranges.count; ++i) dataBytes_ += ranges.at[i].size;
  Reserve(heapBytes_ + dataBytes_);
  char* at = buffer_;
  for (size_t i = 0; i < partCount_; ++i) {
    std::memcpy(at, parts_[i].start, parts_[i].bytes);
    at += parts_[i].bytes;
  }
  for (int i = 0; i < ranges.count; ++i) {
    std::memcpy(at, ranges.at[i].start, ranges.at[i].size);
    at += ranges.at[i].size;
  }
}

// Needs an earlier Take.
void ProcessImage::Restore() const {
  const char* at = buffer_;
  for (size_t i = 0; i < partCount_; ++i) {
    std::memcpy(parts_[i].start, at, parts_[i].bytes);
    at += parts_[i].bytes;
  }
  const Ranges& ranges = DataRanges();
  for (int i = 0; i < ranges.count; ++i) {
    std::memcpy(ranges.at[i].start, at, ranges.at[i].size);
    at += ranges.at[i].size;
  }
}

}  // namespace tickle
