// Per-thread initialisation counts. Every successful initialisation (S_OK or
// S_FALSE) is undone by one uninitialisation, as balanced callers expect.

#include "Ole32.h"

namespace {
thread_local unsigned t_comInitialisations = 0;
thread_local unsigned t_oleInitialisations = 0;
} // namespace

// --- CoInitialize ----------------------------------------------------------------------
HRESULT CoInitialize(LPVOID reserved) {
    if (reserved)
        return win::E_INVALIDARG;
    return ++t_comInitialisations == 1 ? win::S_OK : win::S_FALSE;
}

// --- CoUninitialize --------------------------------------------------------------------
void CoUninitialize(void) {
    if (t_comInitialisations > 0)
        --t_comInitialisations;
}

// --- OleInitialize ---------------------------------------------------------------------
HRESULT OleInitialize(LPVOID reserved) {
    HRESULT result = CoInitialize(reserved);
    if (result >= 0)
        ++t_oleInitialisations;
    return result;
}

// --- OleUninitialize -------------------------------------------------------------------
void OleUninitialize(void) {
    if (t_oleInitialisations == 0)
        return;
    --t_oleInitialisations;
    CoUninitialize();
}
