// The plug-in module's own handle, recorded when the module is loaded; the class descriptors
// return it so the host can find the module's resources.
#pragma once

// The base address of the module (or program) this code was linked into; null only if the
// loader could not say.
void* moduleHandle();

// The base address of the module (or program) that holds code address, or null when none does.
void* moduleOfAddress(const void* address);
