// The state the library keeps between calls: the page of the last successful structure analysis,
// erased of its ruling lines, and the last cell image cut out of it.
#pragma once

#include <cstddef>

extern unsigned char *n_pFormImage; // retained form image, page layout; null when none
extern int n_nFormWidth;
extern int n_nFormHeight;
extern int n_nFormBytesPerLine;
extern unsigned char *n_pCellIamge; // last cut-out handed to the caller; null when none

// Releases the retained form image and the last cell image; both pointers become null.
void ReleaseModuleImages();

// A block of nBytes for the next retained page: the block of the page retained now, grown when it
// holds too little, so that a run of pages reuses one block instead of fresh memory for each. The
// module holds no page from then on until RetainFormImage; callers take it as their last step
// that can fail. Null when it can't be had, and the retained page then stays as it was.
unsigned char *TakeRetainedBlock(size_t nBytes);

// Makes pImage (a block of the library's allocator, in the page layout) the retained form image,
// after releasing the previous one and the last cell image.
void RetainFormImage(unsigned char *pImage, int nWidth, int nHeight, int nBytesPerLine);
