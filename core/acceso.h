#pragma once
// The access log: one Control_Acceso row per start of a program of the suite.

#include <QString>

namespace core {

// Writes the row for the form (empty: the running program's own name): machine,
// user, form, the user's menu task for it, the date and time, and the user as typed.
// Sets gUsuarioLogeado to the connected user. Its own failures are ignored step by step.
void RegistraAcceso(const QString& Formulario = QString());

// The task the access log records when the menu tables give none: "Menu Principal"
// for the suite's main menu program, the program's own name for the supervisor or
// a user named like the database, else "".
QString TareaSinMenu(const QString& programa, const QString& usuario, const QString& baseDatos);

}  // namespace core
