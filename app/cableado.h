#pragma once
// The one place where the program is wired: every service of the object pool
// (platform/servicios.h) gets its implementation here. main, the test programs
// and the benchmarks call it before anything else; a new subsystem declares its
// service interface in its own header and registers its implementation here.

namespace app {

// Registers the program's implementation of every service (again: a test that
// put stand-ins in place gets the program's back), then checks that none is
// missing; a missing one ends the program with its name.
void CableaPrograma();

}  // namespace app
