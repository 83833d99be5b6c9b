// Symbol visibility of the stand-in host's shared library. Plug-in code is built with hidden
// visibility, so every host class and function that crosses the library boundary carries this.
#pragma once

#define GEOLUME_HOST_API __attribute__((visibility("default")))
