#pragma once
// The desktop's secret store (Secret Service or KWallet through qtkeychain):
// passwords the program remembers go here, never into a plain file. Where no
// store answers, nothing is kept and the caller is told so.
//   if (secretos::Guardar("DADORAvozizi", "Password", clave) == secretos::Resultado::SinAlmacen) ...

#include <QString>

namespace secretos {

enum class Resultado { Ok, NoEncontrado, SinAlmacen };

Resultado Guardar(const QString& servicio, const QString& clave, const QString& secreto);
Resultado Leer(const QString& servicio, const QString& clave, QString& secreto);
Resultado Borrar(const QString& servicio, const QString& clave);

// Test hook: a store kept in memory in place of the desktop's while `activo`.
void UsarAlmacenEnMemoria(bool activo);

}  // namespace secretos
