#pragma once

// The few Windows types and constants that the stand-in modules and the runtime
// share. Written for this project from the documented sizes: a handle is an
// opaque pointer-sized value, DWORD and BOOL are 32 bits, wide characters are
// UTF-16 code units. There is one calling convention on x86-64 Linux, so the
// Windows convention keywords have no counterpart here.

#include <cstddef>
#include <cstdint>

extern "C" {

using HANDLE = void*;
using HINTERNET = void*;
using DWORD = uint32_t;
using DWORD_PTR = uintptr_t;
using UINT = uint32_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using WCHAR = char16_t;
using INTERNET_PORT = uint16_t;
using SIZE_T = size_t;
using LPVOID = void*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;

// The security attributes record is accepted and ignored by the stand-ins.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// A thread's start routine: receives the creator's parameter, answers the exit code.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

} // extern "C"

namespace win {

constexpr BOOL kFalse = 0;
constexpr BOOL kTrue = 1;

// Thread exit code while the thread runs.
constexpr DWORD STILL_ACTIVE = 259;
// CreateThread creation flags.
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

// Code pages.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_UTF8 = 65001;
// MultiByteToWideChar flags.
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
// WideCharToMultiByte flags.
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// Last-error codes.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// COM results.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

} // namespace win
