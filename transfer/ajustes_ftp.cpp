/*
 * Reads the [Transferencia] section of an INI file into AjustesFTP, starting from the struct's
 * defaults, and keeps one program-wide copy read on first use.
 */
#include "transfer/ajustes_ftp.h"

#include "core/instalacion.h"
#include "platform/inhouse/sistema.h"

#include <QFileInfo>
#include <QSettings>

namespace {
// A present key counts as on unless its trimmed text is "NO" in any case: " no " gives false, "0"
// gives true.
bool Si(const QSettings& s, const QString& clave, bool porDefecto) {
    if (!s.contains(clave)) return porDefecto;
    return s.value(clave).toString().trimmed().compare(QStringLiteral("NO"), Qt::CaseInsensitive) != 0;
}
}  // namespace

AjustesFTP LeeAjustesFTP(const QString& ruta) {
    AjustesFTP a;
    // No path or no file: every default.
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) return a;
    QSettings s(ruta, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Transferencia"));
    a.ftps = Si(s, QStringLiteral("FTPS"), a.ftps);
    a.verificarCertificado = Si(s, QStringLiteral("VerificarCertificado"), a.verificarCertificado);
    a.archivoCA = s.value(QStringLiteral("ArchivoCA"), a.archivoCA).toString().trimmed();
    return a;
}

AjustesFTP& AjustesTransferencia() {
    // Read only once; callers get a reference and may overwrite fields.
    static AjustesFTP a = LeeAjustesFTP(CarpetaPrograma() + ArchivoInstalacion());
    return a;
}
