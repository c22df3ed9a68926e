#pragma once
// The check of a file name that comes from a server listing, the upload list or
// ARCHIVO before it is joined to a local folder: the batch runner and the FTP
// window both read it.

#include <QString>

namespace transfer {

// True when the name can be put into a local folder: not empty and free of "/",
// "\", ".." and NUL.
bool NombreLocalSeguro(const QString& nombre);

}  // namespace transfer
