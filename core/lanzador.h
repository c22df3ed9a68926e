#pragma once
// Starting a sibling program of the suite with the current connection and user,
// so that it connects to the same database as the same user without asking.

#include <QString>

namespace core {

// The connection handed on: the database object's server, database, user and password.
struct DatosConexion {
    QString servidor;
    QString baseDatos;
    QString usuario;
    QString clave;
};

// The suite's command text for a sibling program, values unchanged:
// " ; @server=S; @dbname=D; @usuario=U; @ParametroAdicional=P; vexa@ ; @UsuarioLogeado = L; @Caja=C;"
// The password is not in it: it travels in the environment variable
// kVariableClaveBaseDatos (core/globales.h). Empty when a value could not be
// read back exactly by the sibling (DatoNoTransmisible): no line carries it.
QString ComandoSuite(const DatosConexion& conexion, const QString& parametroAdicional,
                     const QString& usuarioLogeado, const QString& caja);

// The key of the first value that the command text cannot carry so that the
// sibling reads it back exactly (one holding ";" or "="); empty when all can go.
QString DatoNoTransmisible(const DatosConexion& conexion, const QString& parametroAdicional,
                           const QString& usuarioLogeado, const QString& caja);

// Starts `Programa` (a leading "SHELL:" in any case is dropped; a name without
// a folder is taken from the program folder) with the command text as its one
// argument, without a shell and without waiting. ParametroAdicional with a
// blank becomes the text after its first blank (in the caller's variable too).
// Resultado := the started process's id. A program that cannot be started goes
// to the operator error dialog (routine "MenuExes"): 4 tries again, 5 goes on
// to the "Opcion no Implementada!" notice, anything else leaves silently.
// The logged-in user and the cash desk are gUsuarioLogeado and gCaja. When a
// value cannot be carried (DatoNoTransmisible) nothing is started: a box says
// which, and Resultado stays 0.
void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado, const DatosConexion& conexion);

// The same with the connection of the program-wide database object
// (gBaseDatos: gServidor, gDBName, gUsuario, gUserPassWord).
void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado);

}  // namespace core
