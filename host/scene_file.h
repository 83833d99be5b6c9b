// The host's scene file: every node (handle, name, selection, transforms, object, material) and
// every object, material and map reachable from them (class identity, parameter blocks, other
// references and the object's own chunks). Objects are recreated through the class directory on
// load. The file ends with a checksum; a file that is damaged, cut short or names an unknown
// class fails to load with an error and leaves the scene as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/api.h"

// The current scene as file bytes; false (with error) when an object's class cannot be recreated.
GEOLUME_HOST_API bool saveSceneToBytes(std::vector<uint8_t>& out, std::string* error = nullptr);
// Replaces the current scene (and clears the undo history) only when the whole file loaded.
// clamped, when given, receives the parameters ("Class.name") whose stored values were brought
// into their ranges; dropped, the data objects skipped as damaged ("Class painted layers").
GEOLUME_HOST_API bool loadSceneFromBytes(const uint8_t* data, size_t size,
                                         std::string* error = nullptr,
                                         std::vector<std::string>* clamped = nullptr,
                                         std::vector<std::string>* dropped = nullptr);
// The file bytes around a payload of chunks: what saveSceneToBytes writes around the chunks it
// makes, and what tools that make payloads of their own (the fuzz targets) wrap them in.
GEOLUME_HOST_API void sceneFileFromPayload(const uint8_t* payload, size_t size,
                                           std::vector<uint8_t>& out);

// Scene files are written by the application from saveSceneToBytes, whole or not at all.
GEOLUME_HOST_API bool loadScene(const std::string& path, std::string* error = nullptr,
                                std::vector<std::string>* clamped = nullptr,
                                std::vector<std::string>* dropped = nullptr);
