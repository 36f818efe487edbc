#include "interface/ModuleState.h"

#include "interface/Analyzer.h"
#include "platform/Platform.h"

namespace {
// Zero-filled before any code runs; the compatibility layer's settings are its calls' own
// arguments, so the handle's are never read.
ostrane_analyzer g_legacy;
} // namespace

ostrane_analyzer &LegacyAnalyzer()
{
    return g_legacy;
}

unsigned char *&n_pFormImage = g_legacy.page.pBits;
int &n_nFormWidth = g_legacy.page.nWidth;
int &n_nFormHeight = g_legacy.page.nHeight;
int &n_nFormBytesPerLine = g_legacy.page.nBytesPerLine;
unsigned char *&n_pCellIamge = g_legacy.pCut;

void ReleaseModuleImages()
{
    ReleaseRetainedPage(&g_legacy.page);
    PlatformFree(g_legacy.pCut);
    g_legacy.pCut = nullptr;
}

namespace {
// Releases the module's images when the library is unloaded (or the program ends).
struct ModuleImagesAtExit {
    ~ModuleImagesAtExit() { ReleaseModuleImages(); }
} g_releaseAtExit;
} // namespace
