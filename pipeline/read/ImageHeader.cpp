/*
 * Refuses image sizes with no area or with a side over MAX_IMAGE_SIDE, quoting the size in the
 * reason.
 */
#include "read/ImageHeader.h"

std::string CheckImageSize(long width, long height)
{
    if (width <= 0 || height <= 0)
        return "image of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels has no area";
    // A side of exactly 40000 passes, 40001 does not.
    if (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE)
        return "image claims " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels, more than " + std::to_string(MAX_IMAGE_SIDE) + " on a side";
    return "";
}
