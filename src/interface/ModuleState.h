// The state the library keeps between calls: the page of the last successful structure analysis,
// erased of its ruling lines, and the last cell image cut out of it.
#pragma once

extern unsigned char *n_pFormImage; // retained form image, page layout; null when none
extern int n_nFormWidth;
extern int n_nFormHeight;
extern int n_nFormBytesPerLine;
extern unsigned char *n_pCellIamge; // last cut-out handed to the caller; null when none

// Releases the retained form image and the last cell image; both pointers become null.
void ReleaseModuleImages();

// Makes pImage (a block of the library's allocator, in the page layout) the retained form image,
// after releasing the previous one and the last cell image.
void RetainFormImage(unsigned char *pImage, int nWidth, int nHeight, int nBytesPerLine);
