#pragma once
// Ports for the servers the tests start on loopback.

namespace prueba {

// A free TCP port on 127.0.0.1 (the kernel's choice; nothing listens on it when this returns).
int PuertoLibre();

}  // namespace prueba
