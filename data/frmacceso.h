#pragma once
// The connection form "Control de Acceso": server, database, user, password and
// platform, with the list of registered connections (BASES.TXT) beside them,
// registration of the connection in the boxes and a desktop shortcut.
//
// OpenServerADODB reaches it through the FormularioAcceso service
// (data/servicios.h), which the wiring of app/ registers.

#include <QDialog>
#include <QString>
#include <QVariant>

#include "data/db_dll.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace data {

class frmAcceso : public QDialog {
public:
    // Builds the form and runs its load (centre, list, prompts).
    explicit frmAcceso(QWidget* padre = nullptr);
    ~frmAcceso() override;

    // True when the operator accepted; false on a fresh form and after "Cancelar".
    bool Aceptar = false;
    // The registered connection last found by DatosBase.
    QString ServidorRegistrado;
    QString BaseRegistrada;
    // Port of the registered connection, or the port box's number after
    // "Registrar"; invalid (no value) on a fresh form.
    QVariant PuertoRegistrado;

    QLabel* Label1_0 = nullptr;
    QGroupBox* framAcceso = nullptr;
    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtServidor = nullptr;
    QComboBox* CboPlataformaDB = nullptr;
    QLineEdit* TxtPuerto = nullptr;
    QLabel* Label1_1 = nullptr;
    QListWidget* lstBases = nullptr;
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;
    QPushButton* CmdRegistrar = nullptr;
    QPushButton* CmdLineaComando = nullptr;

    // The prompt of a box: shown as its placeholder while the box is blank, so a
    // box showing its prompt reads as empty.
    static QString TextoInicial(const QLineEdit* ObjTxt);
    void MensajeInicial(QLineEdit* ObjTxt);
    // Copies the registered connection selected in the list into the boxes.
    void AsignarDatosBase();

    // Registered connections (BASES.TXT of the program folder).
    void llenarlist();
    void DatosBase(const QString& nombre);
    // Test connection on the program-wide object's connection; true when it opened.
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor);
    // Starts a command (split into program and arguments, no shell) and waits for
    // it while letting events through. False and the message when it cannot run.
    bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto);

    // Event handlers.
    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();
    void lstBases_DblClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void Form_Load();
    // Values that would change the connection string's other settings.
    bool DatosValidos();
    bool CajasRegistrables();
    bool RegistraConexion();
    QString rutaBases_;
};

// Shows the form for OpenServerADODB: fills the boxes from `datos`, shows it
// modally (dlg::MostrarModal) and, when the operator accepted, reads the boxes
// and the platform back into `datos`.
bool MuestraFormularioAcceso(DatosAcceso& datos);

// The connection form as the pool's service (registered by the wiring of app/).
class FormularioAccesoPrograma final : public FormularioAcceso {
public:
    bool Muestra(DatosAcceso& datos) override { return MuestraFormularioAcceso(datos); }
};

}  // namespace data
