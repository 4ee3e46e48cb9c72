// What a forked search process inherits. A fork copies every mapping of the parent, and the game
// maps over a thousand (the video, network, image and font libraries with all their codecs),
// which costs milliseconds per fork although a level's play never runs most of them.
#pragma once

namespace tickle {

struct ForkFootprint {
  int mappings = 0;  // mappings of the process before
  int released = 0;  // mappings forks no longer inherit
};

/// Marks the mappings of the shared libraries whose code this process has never run as not
/// inherited by forks (MADV_DONTFORK). Each library keeps its first mapping and the one holding
/// its dynamic section, which the dynamic linker and the unwinder read when they look through the
/// loaded libraries. Call it once the play to be forked has started: code that has run by then
/// stays. A trial fork checks the result; when its child fails, the mappings are inherited again.
ForkFootprint ReleaseUnusedLibrariesForForks();

/// Starts this program again (same arguments) with every symbol bound at load, unless it already
/// was: a fork inherits the bound symbols, where each fork would otherwise look up again every
/// function the parent had not called yet, and the libraries' dynamic sections can then go too.
/// It also starts with a heap that can be copied (TICKLE_COPYABLE_HEAP=1, app/process_image.h),
/// where the program has one. Returns only when the program was already started so, or when it
/// cannot be started again.
void RestartWithSymbolsBound(char** argv);

}  // namespace tickle
