// What a plug-in module exports, with C linkage, for the host to find by name, and the version
// constant both sides are built against: release << 16 | API number << 8 | SDK revision.
#pragma once

#include <cstdint>

class ClassDesc2;

constexpr unsigned long makeSdkVersion(unsigned release, unsigned api, unsigned revision) {
  return (unsigned long)release << 16 | api << 8 | revision;
}
// Release 29000, API number 70, SDK revision 0.
constexpr unsigned long kHostSdkVersion = makeSdkVersion(29000, 70, 0);

extern "C" {
using LibDescriptionFn = const wchar_t* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc2* (*)(int i);
using LibVersionFn = unsigned long (*)();
using LibInitializeFn = int (*)();
using LibShutdownFn = int (*)();
}
