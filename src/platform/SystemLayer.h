// The parts of the platform layer that differ between operating systems, each supplied by one
// file of posix/ or win32/ (the build takes the folder of the system it builds for). Only the
// platform layer itself includes this; the rest of the library sees Platform.h.
#pragma once

#include <cstddef>

// Shows a report when the host has set no message handler.
void PlatformShowMessage(const char *pszText);

// Puts one request to an allocator of the system (the image block) through the failure switch, so
// that tests can fail it like any heap request: null without asking the system when the switch
// fails this request, otherwise whatever pfnAllocate(nBytes) gives.
void *PlatformSystemAllocate(void *(*pfnAllocate)(size_t), size_t nBytes);

// Bytes a block of the C heap can hold (at least as many as were asked for when it was obtained).
size_t PlatformSystemBlockSize(void *pBlock);

// A hint that a block of nBytes just obtained will be filled whole: large pages where the system
// has them. Blocks below PLATFORM_LARGE_BLOCK are not worth the call.
constexpr size_t PLATFORM_LARGE_BLOCK = size_t(4) << 20;
void PlatformAdviseLargeBlock(void *pBlock, size_t nBytes);
