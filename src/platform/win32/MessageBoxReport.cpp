// Reports without a handler appear in a message box with no owner window, the system's default
// caption and the stop icon. The box is modal: the call returns when the user closes it.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/SystemLayer.h"

void PlatformShowMessage(const char *pszText)
{
    MessageBoxA(nullptr, pszText, nullptr, MB_ICONHAND);
}
