// The DLL's load routine. The n2 family's pools are made by static initialisation, which the C
// runtime has finished before the loader calls this, so there is nothing left to do here.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
