#pragma once
// The screen destination: a window with the report's pages, page navigation,
// zoom, print and export. Not modal unless the engine asks for it.

#include "platform/report_engine/salidas.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;
class QTemporaryFile;
class QToolButton;

namespace rpt {

class VistaPrevia : public QWidget {
    Q_OBJECT
public:
    // `guardado`: the report's data as a saved report (offered by the export
    // as type 7); may be null.
    VistaPrevia(std::shared_ptr<Documento> doc, std::shared_ptr<QTemporaryFile> guardado, QWidget* padre = nullptr);
    ~VistaPrevia() override;

    int TotalPaginas() const;
    int PaginaActual() const { return actual_; }   // 1-based
    void IrAPagina(int numero);
    double Zoom() const { return zoom_; }
    void FijarZoom(double zoom);
    // A page as the window draws it at a zoom (1 = 72 dpi).
    QImage ImagenPagina(int numero, double zoom) const;
    // The texts of a page, line by line (tests, search).
    QString TextoPagina(int numero) const;
    const Documento& Doc() const { return *doc_; }

    // Writes the report to a file in a format (31, 22, 15, 25, or 7 when the
    // data was kept). Throws a Spanish error.
    void Exportar(const QString& ruta, int formato) const;
    // Prints every page on a printer (copies and range from the dialog).
    void ImprimirEn(class QPrinter& impresora) const;
    // The zoom at which a page fills the window's width.
    double ZoomAncho() const;
    // The free area of the screen the window opens on.
    QRect AreaDisponible() const;
    // Room kept for the window's frame when it is placed (pixels).
    static constexpr int kMarcoAncho = 16, kMarcoAlto = 48;

public slots:
    void Primera();
    void Anterior();
    void Siguiente();
    void Ultima();
    void Imprimir();        // print dialog, then the printer
    void ExportarDialogo(); // save dialog, format by the chosen filter
    void CerrarVentana();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void mostrar();
    void ubicar();
    bool ajustado_ = false;
    std::shared_ptr<Documento> doc_;
    std::shared_ptr<QTemporaryFile> guardado_;
    int actual_ = 1;
    double zoom_ = 1.0;
    QScrollArea* area_ = nullptr;
    QLabel* hoja_ = nullptr;
    QLabel* indicador_ = nullptr;
    QComboBox* zoomCombo_ = nullptr;
};

}  // namespace rpt
