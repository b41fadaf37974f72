// Standard modules that the module body binds by name but only a few of its
// functions use, loaded at their first use instead of at import.
#pragma once
#include <Python.h>

namespace deferred {

// Registers inspect, logging, dis, numbers and glob, those of them not yet
// loaded, as module objects whose code runs at their first attribute lookup
// that the module object cannot answer (its name, spec and file it answers
// at once, so an import statement binds it without loading it).  Anything
// in the way (a module that cannot be found) leaves that module to the
// import statement of the module body; nothing is raised.
void install();

}  // namespace deferred
