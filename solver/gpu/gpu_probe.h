// What the process's GPU back end offers, for reports of the build and the machine.
#pragma once

#include <string>

// Whether this build has the CUDA back end.
bool gpuBackendBuilt();
// Probes the device once (as the first GPU solve would); true with its name when one answered.
bool gpuDeviceAnswers(std::string& name);
