#pragma once
// The registered connections of the workstation, BASES.TXT in the program
// folder: one connection per line, five fields separated by commas, Windows-1252
// text, lines ended by CR LF. Registration only appends; nothing here changes
// or removes a line.
//
//   1 name        "EMPRESA / SRV1": the list's text and the look-up key
//   2 database    as typed, trimmed
//   3 database    the same again
//   4 database    scrambled (UtilGeneral::Encripta; no comma, quote or line break)
//   5 server      "#" for Oracle, the server, then "/instance:port", ":port" or nothing
//
// No password is ever written to the file.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "platform/servicios.h"

namespace data {

// Path of the file the writer appends to; blank means the program folder's
// "BASES.TXT", which it then keeps.
extern QString gRutaBases;
// Port text the writer puts into field 5; empty unless a caller sets it.
extern QString gPuertoBases;

// One line of the file.
struct RegistroBase {
    QString Nombre;
    QString BaseDatos;
    QString Dato3;
    QString Dato4;
    QString Servidor;
};

// The program folder's "BASES.TXT" (the file the readers always open).
QString RutaBasesPrograma();

// Field 5 as the writer builds it.
QString ServidorBases(const QString& Servidor, const QString& Instancia, bool EsOracle, const QString& Puerto);

// One line without its CR LF. Dato4 is written as given (already scrambled);
// a field holding a comma is put between double quotes so that it reads back whole.
QString LineaBases(const RegistroBase& b);

// Appends one line (the file is created when missing); Dato4 is scrambled here.
// Duplicates are not tested for. A failure to write raises run-time error 75;
// a value holding a double quote or a line break (which no line can carry), or a
// character outside Windows-1252 (which would be stored as "?"), raises error 5
// and writes nothing.
QVariant AgregaBaseEnArchivo(const QString& Nombre, const QString& BaseDatos, const QString& Dato3,
                             const QString& Dato4, const QString& Servidor, const QString& Instancia,
                             bool EsOracle);

// The fields of one line as the suite's free-format input reads them: a field
// ends at a comma or at the end of the line, leading blanks are skipped, an
// unquoted field loses its trailing blanks, and a field in double quotes may
// hold commas.
QStringList CamposBases(const QString& linea);

// Every line of the file, five fields each (missing fields empty). A missing file
// gives none; a file that exists but cannot be read raises error 75.
QVector<RegistroBase> LeeBases(const QString& ruta);

// The message that refuses a value with a character BASES.TXT (Windows-1252)
// cannot hold, naming the value and the character.
QString MensajeNoRepresentable(const QString& valor, const QString& caracter);

// ---- registration-test login ---------------------------------------------------

// The login registration tests a new connection with: deployment settings
// "UsuarioRegistro" and "ClaveRegistro" of the section [BaseDeDatos] of the
// installation's "repartos.conf" in the program folder. No default: while the
// user is blank the test connection is skipped.
struct LoginRegistro {
    QString Usuario;
    QString Clave;
    bool Configurado() const { return !Usuario.trimmed().isEmpty(); }
};
LoginRegistro LeeLoginRegistro();

// What registering a connection reads outside the program: the login a new
// connection is tried with and the desktop that gets the shortcut. A service of
// the object pool (platform/servicios.h): the wiring of app/ registers the
// program's, tests put their own login and desktop in its place.
class EntornoRegistro {
public:
    static constexpr char kServicio[] = "entorno del registro de conexiones";
    virtual ~EntornoRegistro() = default;
    virtual LoginRegistro Login() = 0;
    // The folder the desktop shortcut is written to.
    virtual QString CarpetaEscritorio() = 0;
};

// The program's: the installation file's login, read at each registration, and
// the user's desktop.
class EntornoRegistroPrograma final : public EntornoRegistro {
public:
    LoginRegistro Login() override { return LeeLoginRegistro(); }
    QString CarpetaEscritorio() override;
};

// ---- desktop shortcut -------------------------------------------------------------

// The shortcut's file name on the desktop.
QString NombreAccesoDirecto();
// The desktop entry that starts `ejecutable` with no arguments and no working folder.
QString ContenidoAccesoDirecto(const QString& ejecutable);
// Writes the shortcut to the running program on the desktop, replacing one of
// the same name; the desktop folder is created when missing. Raises error 75
// when it cannot be written. Returns its path.
QString CreaAccesoDirecto();

// ---- data-source helper -----------------------------------------------------------

// The helper program of the program folder that sets up the ODBC data source
// the report engine uses: "ODBC.exe", or "ODBC" (the same without extension).
// Empty when there is none.
QString AyudanteODBC();
// Its one argument: "Server=" server ";DB=" database ";".
QString ArgumentoAyudanteODBC(const QString& Servidor, const QString& Base);
// Starts the helper from the program folder with an argument vector (no shell)
// and does not wait for it. False, with a line in the log, when it is missing or
// does not start.
bool IniciaAyudanteODBC(const QString& Servidor, const QString& Base);

}  // namespace data
