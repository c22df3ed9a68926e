#pragma once
// What start-up, the settings access, the access log and the batch runner use of
// the operator error dialog and of the in-house library, in one place.

#include <QString>
#include <QVariant>

#include "platform/runtime.h"

namespace enlace {

// The operator error dialog (answer code); botones < 0: the default buttons.
int DialogoOperador(const rt::ErrorEjecucion& e, int botones, const QString& rutina);
// One line in the error log for a failure that shows no box.
void AnotaFallo(const rt::ErrorEjecucion& e, const QString& rutina);

QString NombreEquipo();
QString UsuarioWindows();
// The program folder with a trailing separator.
QString CarpetaPrograma();
QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& porDefecto);
QString Encripta(const QString& texto);
QString Desencripta(const QString& texto);
QString NoNulo(const QVariant& v);
double ValorMoneda(const QString& texto);
QString AlineaIzquierda(const QString& texto, int ancho);
// Name of the environment variable that carries the database password to a sibling.
QString VariableClave();

}  // namespace enlace
