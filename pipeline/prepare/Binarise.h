// Turning grey pages into 1-bit pages: a pixel is black when its grey value lies below the
// threshold. Otsu's method picks the threshold that best splits the page's grey histogram in
// two classes (ink and paper) when none is given.
#pragma once

#include <cstdint>

// The threshold (1 ... 255) for a histogram of 256 grey counts: the middle of the best range of
// splits. A page of one grey value gets 128.
int OtsuThreshold(const uint64_t histogram[256]);

// Packs a grey row of `width` pixels into page bits (1 = black where grey < threshold).
void PackGreyRow(const unsigned char *grey, int width, int threshold, unsigned char *bits);
