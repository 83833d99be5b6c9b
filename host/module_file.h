// A check of a plug-in module's file before the dynamic loader maps it: the loader trusts the
// headers it reads, so a cut-short or foreign file could fault inside it (a mapped page past the
// end of the file raises SIGBUS) instead of failing.
#pragma once

#include <string>

// True when path is a complete ELF shared object of this process's class, byte order and
// machine: every loadable segment and the section table lie inside the file. Otherwise false
// with why set.
bool moduleFileLoadable(const std::string& path, std::string& why);
