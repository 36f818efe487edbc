// The only code that knows the operating system: heap allocation with a failure switch for tests,
// the zero-filled image block that holds the working copy of a page, and message reports.
#pragma once

#include <cstddef>

#include "ostrane.h"

// Every heap allocation of the library goes through these. They sit directly on the C heap and
// add no header of their own, so a table that a test builds with calloc can be grown and released
// by the library, and the reverse. A request of 0 bytes still yields a real block, so a null
// result always means failure.
void *PlatformMalloc(size_t nBytes);
void *PlatformCalloc(size_t nCount, size_t nSize);
void *PlatformRealloc(void *pBlock, size_t nBytes); // null on failure; pBlock stays valid
void PlatformFree(void *pBlock);

// Many small blocks obtained with one request: PlatformOpenBlockGroup makes room for nBlocks
// blocks of nBytes in all (null when the request fails), PlatformTakeFromGroup carves the next
// one (null when the room is used up; blocks are aligned for ints, and each holds under 4 GB),
// PlatformCloseBlockGroup ends the carving. Each carved block is an ordinary block for the rest
// of the library: PlatformRealloc moves it to a heap block of its own when it must grow,
// PlatformFree releases it, and the group's memory goes back to the heap once the group is
// closed and its last block is released. A group's blocks must be released on the thread that
// obtained them.
struct PlatformBlockGroup;
PlatformBlockGroup *PlatformOpenBlockGroup(size_t nBlocks, size_t nBytes);
void *PlatformTakeFromGroup(PlatformBlockGroup *pGroup, size_t nBytes);
void PlatformCloseBlockGroup(PlatformBlockGroup *pGroup);

// A working block for one analysis: large, and needed again by the next analysis on the same
// thread, which so finds its pages in place instead of obtaining them from the system again.
// PlatformTakeWorkBlock is one allocation request (the failure switch applies): it hands over the
// largest block this thread kept when that holds at least nBytes, otherwise a new one, and sets
// *pnHeld to the bytes it holds; the contents are undefined. PlatformReturnWorkBlock gives it
// back: the thread keeps two blocks at most, the largest of those it has (releasing the
// smallest), of at most PLATFORM_KEPT_WORK_BLOCK bytes each; a larger block is released. A kept
// block counts as released for PlatformLiveBlockCount; it is released when its thread ends.
constexpr size_t PLATFORM_KEPT_WORK_BLOCK = 16u << 20;
void *PlatformTakeWorkBlock(size_t nBytes, size_t *pnHeld);
void PlatformReturnWorkBlock(void *pBlock, size_t nHeld);
// The same for the memory of a page copy (the image block where it lives on the heap), kept
// apart: one such block per thread.
void *PlatformTakeImageMemory(size_t nBytes, size_t *pnHeld);
void PlatformReturnImageMemory(void *pBlock, size_t nHeld);

// Arms the failure switch: the n-th allocation request from now fails, once (1 = the very next).
// A negative n disarms it. Every request counts: allocations, reallocations, image blocks.
void PlatformFailAllocationAfter(long n);
// Number of allocation requests since the library was loaded.
long PlatformAllocationCount();
// Number of heap blocks obtained through these wrappers and not yet released: a test that sees it
// back at its starting value after a call knows the call leaked nothing.
long PlatformLiveBlockCount();
// Whether an allocation request of this thread has failed since the last call; clears the mark.
// Lets a driver tell a stage that ran out of memory from one that merely found nothing.
bool PlatformTakeExhaustion();
// Number of allocation requests of this thread that have failed since it started; never cleared,
// so a caller can tell whether its own call ran out of memory whatever the stages took.
long PlatformFailedRequestCount();

// The image block: zero-filled, fixed in place from lock to unlock. The handle is null when the
// block could not be obtained.
typedef void *PlatformImageHandle;
PlatformImageHandle PlatformAllocImageBlock(size_t nBytes);
// The same block holding a copy of the nBytes at pSource; the system is spared clearing it first
// where it allows that. One request, like PlatformAllocImageBlock.
PlatformImageHandle PlatformAllocImageBlockCopy(const void *pSource, size_t nBytes);
unsigned char *PlatformLockImageBlock(PlatformImageHandle hBlock);
void PlatformUnlockImageBlock(PlatformImageHandle hBlock);
void PlatformFreeImageBlock(PlatformImageHandle hBlock);

// Reports a fixed text to the caller's message handler (standard error by default).
void PlatformReport(const char *pszText);
void PlatformSetMessageHandler(FormMessageHandler pfnHandler, void *pUser);
// Sends this thread's reports to pfnSink (with pUser) instead of the handler, until routed again;
// a null sink restores the handler. *ppfnPrevious and *ppPreviousUser receive the sink routed
// before, for the caller to put back. Lets one call keep its reports to itself while other
// threads report elsewhere.
typedef void (*PlatformMessageSink)(const char *pszText, void *pUser);
void PlatformRouteMessages(PlatformMessageSink pfnSink, void *pUser,
                           PlatformMessageSink *ppfnPrevious, void **ppPreviousUser);
