// The plug-in's entry points behind the module's C exports (shell/exports.cpp). They live in
// the plug-in library so tests can drive them without loading the module.
#pragma once

class ClassDesc2;

constexpr const wchar_t* kLibDescription =
    L"Orvashel Geolume - GPU terrain, erosion and rivers by OrvashelFX";
constexpr int kLibNumberClasses = 3;

// Index 0 terrain, 1 material map, 2 scatter; null for any other index.
ClassDesc2* libClassDesc(int i);
// Registers the render-depth handlers, and the notification trace when TRN_DEBUG exists now.
// Returns 1.
int libInitialize();
// Unregisters what libInitialize registered and releases the GPU buffers. Returns 1.
int libShutdown();
// Whether libInitialize registered the notification trace (until libShutdown).
bool notifyTraceRegistered();
