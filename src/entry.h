// The two C entry points the library calls: in-solve callbacks and log lines.
#pragma once

extern "C" {
int callbackstub(void* model, void* cbdata, int where, void* usrdata);
int logcallbackstub(char* msg, void* usrdata);
}

inline constexpr const char* kCallbackStubSignature = "int (__stdcall )(void *, void *, int, void *)";
inline constexpr const char* kLogCallbackStubSignature = "int (__stdcall )(char *, void *)";
