// Memory for the records that a search thread writes at nearly every node.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

constexpr size_t CacheLine = 64;

// count zeroed objects of T on whole cache lines of their own (null when
// memory is short), released with free. The records of all search threads
// come from one heap, back to back: a block that ended inside the line where
// another thread's block began would have both threads' writes pull that
// line between their processors.
template <typename T>
T* AllocateLines(size_t count) {
    size_t bytes = (count * sizeof(T) + CacheLine - 1) / CacheLine * CacheLine;
    void* block = std::aligned_alloc(CacheLine, bytes);
    if (block) std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}
