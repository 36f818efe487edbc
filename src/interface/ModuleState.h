// The state the compatibility layer keeps between calls: its process-wide handle's page of the
// last successful structure analysis, erased of its ruling lines, and the last cell image cut out
// of it. The names are those of the handle's fields, so that tests can set up either directly.
#pragma once

extern unsigned char *&n_pFormImage; // retained form image, page layout; null when none
extern int &n_nFormWidth;
extern int &n_nFormHeight;
extern int &n_nFormBytesPerLine;
extern unsigned char *&n_pCellIamge; // last cut-out handed to the caller; null when none

// Releases the retained form image and the last cell image; both pointers become null.
void ReleaseModuleImages();
