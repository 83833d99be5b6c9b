// What a change of each parameter of a plug-in class rebuilds, as listings name it. Each class's
// parameter table registers its naming at static construction; the published interface answers
// host applications from here, so no folder needs another class's table.
#pragma once

#include <string>

#include "host/class_id.h"

// Names the effect of parameter id of the class; empty for an id the class does not have.
using ParamEffectText = const char* (*)(int id);

// Registers the naming of class cls; returns true so that it can initialise a static.
bool registerParamEffects(const Class_ID& cls, ParamEffectText text);

// The effect of parameter id of class cls; empty for an unknown class or parameter.
std::string paramEffectText(const Class_ID& cls, int id);
