// Writing pages and pictures. Every file is replaced atomically (see AtomicFile); the messages
// name no file, the caller adds it. Resolutions are pixels per metre; 0 writes none.
#pragma once

#include <string>
#include <vector>

#include "Bitmap.h"

// A 1-bit page as raw PBM (P4).
std::string WritePbm(const std::string &path, const Bitmap &page);

// A 1-bit page as 1-bit grey PNG, to a file or into memory.
std::string WritePngPage(const std::string &path, const Bitmap &page, double ppm);
std::string EncodePngPage(const Bitmap &page, double ppm, std::vector<unsigned char> &png);

// An 8-bit RGB picture, 3 bytes a pixel, rows back to back, as PNG.
std::string WritePngRgb(const std::string &path, int width, int height,
                        const std::vector<unsigned char> &rgb, double ppm);

// The same, its rows asked for in order from `row` (3 bytes a pixel), so that a large picture
// need never be whole in memory; `row` must not throw.
std::string WritePngRgbRows(const std::string &path, int width, int height, double ppm,
                            const unsigned char *(*row)(void *user, int y), void *user);

// A 1-bit page as TIFF with CCITT G4 compression, one strip.
std::string WriteTiffG4(const std::string &path, const Bitmap &page, double ppm);

// Page files by their name: .pbm, .png, .tif or .tiff (any case); "-", standard output, is PBM,
// and so is a character device or a fifo whose name says nothing.
enum class PageFileKind { Unknown, Pbm, Png, Tiff };
PageFileKind PageFileKindOf(const std::string &path);
std::string WritePageFile(const std::string &path, const Bitmap &page, double ppm);
