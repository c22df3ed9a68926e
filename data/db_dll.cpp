#include "data/db_dll.h"

// Interface in place; bodies follow.

bool gSSConfidencialidad = false;

namespace {
QString& nombreEjecutable() { static QString s; return s; }
QString& carpetaPrograma() { static QString s; return s; }
}

FormularioAcceso& ProveedorFormularioAcceso() { static FormularioAcceso f; return f; }
FuncionSalida& SalidaPrograma() { static FuncionSalida f; return f; }
QString NombreEjecutable() { return nombreEjecutable(); }
void FijarNombreEjecutable(const QString& nombre) { nombreEjecutable() = nombre; }
QString CarpetaProgramaDatos() { return carpetaPrograma(); }
void FijarCarpetaProgramaDatos(const QString& carpeta) { carpetaPrograma() = carpeta; }

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;
db::Connection& DB_Dll::Cnn() { return *gCnn; }
QVariant DB_Dll::BuscaMaximo(const QString&, const QString&, const QVariant&, QString*) { return {}; }
QVariant DB_Dll::BuscaMinimo(const QString&, const QString&, const QVariant&, const QString*) { return {}; }
void DB_Dll::OpenServerADODB(bool, long, const QString&, bool, bool) {}
void DB_Dll::ReintentaConectar() {}
void DB_Dll::OpenLocalADODB(const QString&, const QString&, const QString&) {}
bool DB_Dll::ExisteEnTablaST(const QString&, const QString&, const QString&, db::Recordset*, const QVariant&, const QString&, bool) { return false; }
bool DB_Dll::ExisteEnTabla(const QString&, const QString&, const QString&, db::Recordset*, const QVariant&, const QString&, bool) { return false; }
QVariant DB_Dll::DatosTabla(const QString&, const QString&, const QString&, const QString&, const QVariant&, const QString&, bool, bool) { return {}; }
bool DB_Dll::adodate(const QVariant&) const { return false; }
QString DB_Dll::ADOComilla(const QVariant&) const { return {}; }
bool DB_Dll::ADOText(const QVariant&) const { return false; }
bool DB_Dll::ADONumeric(const QVariant&) const { return false; }
bool DB_Dll::ADOCurrency(const QVariant&) const { return false; }
bool DB_Dll::ADOBoolean(const QVariant&) const { return false; }
void DB_Dll::CierraRecordset(db::Recordset&) {}
void DB_Dll::QConsulta(const QString&, const QVariant&, const QString&, const QString&, const QString&, const QVariant&) {}
void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const QVariant&, const QVariant&) {}
QString DB_Dll::stSTF(QString& s, short) const { return s; }
QString DB_Dll::AddBrackets(const QString& s) const { return s; }
QString DB_Dll::StripConnect(const QString& s) const { return s; }
QString DB_Dll::StripBrackets(const QString& s) const { return s; }
QString DB_Dll::StripOwner(QString& s) const { return s; }
QString DB_Dll::StripFileName(const QString& s) const { return s; }
void DB_Dll::EjecutaConsultaSQL(QString&, long*, db::Recordset*) {}
void DB_Dll::EjecutaConsultaRSQL(QString&, long*, db::Recordset*) {}
void DB_Dll::AbrirRecordset(QString&, db::Recordset&, db::Connection*, long, long, long, bool) {}
void DB_Dll::EjecutaConsultaSQL(const QString& s, long* r, db::Recordset* l) { QString t = s; EjecutaConsultaSQL(t, r, l); }
void DB_Dll::EjecutaConsultaRSQL(const QString& s, long* r, db::Recordset* l) { QString t = s; EjecutaConsultaRSQL(t, r, l); }
void DB_Dll::AbrirRecordset(const QString& s, db::Recordset& l, db::Connection* c, long ct, long lt, long o, bool co) { QString t = s; AbrirRecordset(t, l, c, ct, lt, o, co); }
QString DB_Dll::ORACLE_Dicc(const QString& v) { return v; }
QVariant DB_Dll::BuscaUltimoCodigo(const QString&, const QString&, const QVariant&, const QString&) { return {}; }
QVariant DB_Dll::SQLValue(QVariant v, const QString&) { return v; }
void DB_Dll::AddField(const QString&, const QString&, const QString&, bool, const QVariant&) {}
bool DB_Dll::ExisteTablaDB(const QString&) { return false; }
bool DB_Dll::ExisteCampoDB(const QString&, const QString&) { return false; }
bool DB_Dll::VerCampoDB(const QString&, const QString&, bool, const QString&, bool, const QVariant&) { return true; }
QString DB_Dll::SS_TSinonimos(const QString& s) const { return s; }
int DB_Dll::TratamientoErrores(const rt::ErrorEjecucion&, const QVariant&, const QVariant&) { return 0; }
QString DB_Dll::OcultaClave(const QString& s) { return s; }
bool DB_Dll::EsOracle() { return false; }
QString DB_Dll::LimpiaSentenciaOracle(QString& s) { return s; }
void DB_Dll::EjecutaScriptOracle(QString&, long&) {}

DB_Dll& gBaseDatos() { static DB_Dll o; return o; }
DB_Dll& gBaseDatosEstadisticas() { static DB_Dll o; return o; }
