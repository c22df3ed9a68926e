// Qt's own dialogs speak Spanish once the program has loaded Qt's translations.
#include "platform/dialogs.h"
#include "platform/idioma.h"
#include "platform/report_engine/vista_previa.h"
#include "report_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The translation for the duration of a test.
struct Traducido {
    // A null result means Qt's Spanish translation could not be loaded, and the tests assert
    // against that. The destructor removes and deletes the translator, so later tests run without
    // it.
    Traducido() : t(CargaTraduccionesQt(*QCoreApplication::instance())) {}
    ~Traducido() {
        if (t) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    QTranslator* t;
};

// Captions of the standard buttons, without their shortcut marks.
QStringList Botones(QDialogButtonBox& caja) {
    QStringList out;
    // '&' marks a keyboard shortcut, so a caption such as "&Aceptar" compares as "Aceptar".
    for (QAbstractButton* b : caja.buttons()) out << QString(b->text()).remove(QLatin1Char('&'));
    return out;
}
QStringList Botones(QDialog& d) {
    QStringList out;
    // findChildren searches recursively, so buttons in nested button boxes are included, in the
    // order the boxes are found.
    for (QDialogButtonBox* caja : d.findChildren<QDialogButtonBox*>()) out << Botones(*caja);
    return out;
}

}  // namespace

TEST(IdiomaQt, PrintAndExportDialogsOfThePreviewAreInSpanish) {
    Traducido tr;
    ASSERT_NE(tr.t, nullptr) << "Qt's Spanish translation is not installed (qt6-translations-l10n)";
    rpt::VistaPrevia vista(prueba::PaginaA4(), nullptr);
    dlg::Respondedor r;
    QString tituloImprimir, tituloExportar;
    QStringList botonesImprimir, botonesExportar;
    // Each handler records the title and buttons, then rejects the dialog so nothing is printed or
    // saved. The handler is replaced before the export call, so each capture belongs to one
    // dialog.
    r.AtiendeModal([&](QDialog& d) {
        tituloImprimir = d.windowTitle();
        botonesImprimir = Botones(d);
        return int(QDialog::Rejected);
    });
    vista.Imprimir();
    r.AtiendeModal([&](QDialog& d) {
        tituloExportar = d.windowTitle();
        botonesExportar = Botones(d);
        return int(QDialog::Rejected);
    });
    vista.ExportarDialogo();
    // Exactly two recorded modals show that both the print and export actions opened a dialog that
    // the Respondedor intercepted.
    ASSERT_EQ(r.CajasDe(QStringLiteral("Modal")).size(), 2u);
    EXPECT_EQ(tituloImprimir, QStringLiteral("Imprimir"));
    EXPECT_TRUE(botonesImprimir.contains(QStringLiteral("Imprimir"))) << botonesImprimir.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(botonesImprimir.contains(QStringLiteral("Cancelar"))) << botonesImprimir.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tituloExportar, QStringLiteral("Exportar reporte"));
    EXPECT_TRUE(botonesExportar.contains(QStringLiteral("Guardar"))) << botonesExportar.join(QLatin1Char('|')).toStdString();
}

TEST(IdiomaQt, StandardButtonsAreInSpanish) {
    Traducido tr;
    ASSERT_NE(tr.t, nullptr);
    QDialogButtonBox caja(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The expected captions are listed in the order buttons() returns them.
    EXPECT_EQ(QStringList(Botones(caja)), (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), QStringLiteral("Sí"), QStringLiteral("No")}))
        << Botones(caja).join(QLatin1Char('|')).toStdString();
}
