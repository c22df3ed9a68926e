// The Qt connections the database layer holds, released before Qt's registry
// of connections goes; private to the database layer's files.
//
// An exit() from inside Qt (a display that went away) or from a library runs
// the exit handlers without any destructor of main, and a connection removed
// after Qt's registry is gone crashes the process. Each backend signs in while
// it holds a named Qt connection; the first sign-in, right after Qt created its
// registry, registers with std::atexit the routine that releases those still
// held, so that it runs before the registry is destroyed.
#pragma once

namespace db {

class ConexionBackend;

// `b` holds a Qt connection; its Cerrar() releases it and signs it out.
void ConexionQtTomada(ConexionBackend* b);
// `b` has removed its Qt connection (nothing when it was not signed in).
void ConexionQtSoltada(ConexionBackend* b);

}  // namespace db
