/*
 * Shows an already laid-out Documento in a top-level window that deletes itself on close. Buttons,
 * shortcuts and the zoom list all lead to IrAPagina or FijarZoom. Both end in mostrar, which
 * paints the current page into an image at the current zoom inside a scroll area. The document and
 * the optional temporary file of recorded rows stay alive through shared pointers for printing and
 * exporting. Exporting either writes the pages in a chosen format or copies the recorded rows as a
 * saved report. The window size the operator leaves is reused by later windows in the same run.
 */
#include "platform/report_engine/vista_previa.h"

#include "platform/dialogs.h"
#include "platform/runtime.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

namespace rpt {

VistaPrevia::VistaPrevia(std::shared_ptr<Documento> doc, std::shared_ptr<QTemporaryFile> guardado, QWidget* padre)
    : QWidget(padre, Qt::Window), doc_(std::move(doc)), guardado_(std::move(guardado)) {
    setObjectName(QStringLiteral("VistaPrevia"));
    // Closing the window (Escape included) deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(doc_->info.titulo);
    auto* barra = new QHBoxLayout;
    // Adds buttons in toolbar order. `slot` is a member pointer called on click.
    auto boton = [&](const QString& texto, const QString& nombre, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(texto);
        b->setObjectName(nombre);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, slot);
        barra->addWidget(b);
        return b;
    };
    boton(QStringLiteral("|<"), QStringLiteral("btnPrimera"), &VistaPrevia::Primera)->setToolTip(QStringLiteral("Primera página"));
    boton(QStringLiteral("<"), QStringLiteral("btnAnterior"), &VistaPrevia::Anterior)->setToolTip(QStringLiteral("Página anterior"));
    indicador_ = new QLabel(this);
    indicador_->setObjectName(QStringLiteral("lblPagina"));
    barra->addWidget(indicador_);
    boton(QStringLiteral(">"), QStringLiteral("btnSiguiente"), &VistaPrevia::Siguiente)->setToolTip(QStringLiteral("Página siguiente"));
    boton(QStringLiteral(">|"), QStringLiteral("btnUltima"), &VistaPrevia::Ultima)->setToolTip(QStringLiteral("Última página"));
    zoomCombo_ = new QComboBox(this);
    zoomCombo_->setObjectName(QStringLiteral("cboZoom"));
    // Each item carries its zoom as a factor; index 2 is 100%.
    for (int z : {50, 75, 100, 125, 150, 200}) zoomCombo_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    zoomCombo_->setCurrentIndex(2);
    connect(zoomCombo_, &QComboBox::activated, this, [this](int i) { FijarZoom(zoomCombo_->itemData(i).toDouble()); });
    barra->addWidget(zoomCombo_);
    boton(QStringLiteral("Imprimir..."), QStringLiteral("btnImprimir"), &VistaPrevia::Imprimir);
    boton(QStringLiteral("Exportar..."), QStringLiteral("btnExportar"), &VistaPrevia::ExportarDialogo);
    barra->addStretch();
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignHCenter);
    area_->setBackgroundRole(QPalette::Dark);
    hoja_ = new QLabel;
    hoja_->setObjectName(QStringLiteral("lblHoja"));
    area_->setWidget(hoja_);
    auto* v = new QVBoxLayout(this);
    v->addLayout(barra);
    v->addWidget(area_, 1);
    auto atajo = [this](QKeySequence k, void (VistaPrevia::*slot)()) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
    };
    atajo(QKeySequence(Qt::Key_Home), &VistaPrevia::Primera);
    atajo(QKeySequence(Qt::Key_PageUp), &VistaPrevia::Anterior);
    atajo(QKeySequence(Qt::Key_PageDown), &VistaPrevia::Siguiente);
    atajo(QKeySequence(Qt::Key_End), &VistaPrevia::Ultima);
    atajo(QKeySequence::Print, &VistaPrevia::Imprimir);
    atajo(QKeySequence(Qt::Key_Escape), &VistaPrevia::CerrarVentana);
    // mostrar needs the label, page and zoom widgets, so it comes after all of them are built. The
    // fit-to-width zoom waits for the first show, when the viewport width is known.
    ubicar();
    mostrar();
}

namespace {
// The size the operator left the last preview window at (this run of the program).
QSize& ultimoTamano() {
    // Invalid until the operator resizes a visible preview, so the first window gets the default
    // size.
    static QSize s;
    return s;
}
}  // namespace

QRect VistaPrevia::AreaDisponible() const {
    // Takes the screen under the mouse, then the primary screen, then a fixed 900x1000 area when
    // neither exists.
    QScreen* pantalla = QGuiApplication::screenAt(QCursor::pos());
    if (!pantalla) pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect(0, 0, 900, 1000);
}

// Within the screen's free area, frame included, at the last size the
// operator chose (else a tall page-like window), centred.
void VistaPrevia::ubicar() {
    const QRect area = AreaDisponible();
    // Room for the window frame, which is not known before the window shows.
    const QSize maximo = (area.size() - QSize(kMarcoAncho, kMarcoAlto)).expandedTo(QSize(320, 240));
    const QSize deseado = ultimoTamano().isValid() ? ultimoTamano() : QSize(900, 1000);
    resize(deseado.boundedTo(maximo));
    move(area.left() + std::max(0, (area.width() - width() - kMarcoAncho) / 2),
         area.top() + std::max(0, (area.height() - height() - kMarcoAlto) / 2));
}

double VistaPrevia::ZoomAncho() const {
    // The viewport less the room of a vertical scroll bar, so that none is needed across.
    const double libre = area_->viewport()->width() - area_->verticalScrollBar()->sizeHint().width() - 2;
    // Page width in points converted to pixels at 100%. An A4 width of 595 pt gives about 793 px,
    // and 700 px free gives a zoom near 0.88. A page of width 0 keeps 1.0.
    const double pagina = doc_->info.pagina.width() * 96.0 / 72.0;
    return pagina > 0 ? std::clamp(libre / pagina, 0.25, 4.0) : 1.0;
}

void VistaPrevia::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Runs only on the first show; later shows keep the operator's zoom.
    if (ajustado_) return;
    ajustado_ = true;
    // The page fits the width at first.
    layout()->activate();
    FijarZoom(ZoomAncho());
}

void VistaPrevia::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Counted only while visible, so ubicar's own resize before the first show is not remembered.
    if (isVisible()) ultimoTamano() = size();
}

VistaPrevia::~VistaPrevia() = default;

int VistaPrevia::TotalPaginas() const { return int(doc_->paginas.size()); }

void VistaPrevia::IrAPagina(int numero) {
    // Out-of-range numbers stop at the ends. A document with no pages stays on page 1, which shows
    // blank.
    actual_ = std::clamp(numero, 1, std::max(1, TotalPaginas()));
    mostrar();
}

void VistaPrevia::FijarZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    const QString texto = QStringLiteral("%1%").arg(qRound(zoom_ * 100));
    // A zoom not in the list, such as 0.88, gets a "88%" entry. Entries are matched by text, so
    // zooms rounding to the same percent share one entry. Setting the index does not emit
    // `activated`, so this does not call itself.
    if (zoomCombo_->findText(texto) < 0) zoomCombo_->addItem(texto, zoom_);
    zoomCombo_->setCurrentIndex(zoomCombo_->findText(texto));
    mostrar();
}

void VistaPrevia::CerrarVentana() { close(); }
void VistaPrevia::Primera() { IrAPagina(1); }
void VistaPrevia::Anterior() { IrAPagina(actual_ - 1); }
void VistaPrevia::Siguiente() { IrAPagina(actual_ + 1); }
void VistaPrevia::Ultima() { IrAPagina(TotalPaginas()); }

QImage VistaPrevia::ImagenPagina(int numero, double zoom) const {
    const QSizeF s = doc_->info.pagina * zoom * (96.0 / 72.0);
    // A page number outside the document yields a blank white page of the full size.
    QImage img(s.toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (numero < 1 || numero > TotalPaginas()) return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The painter works in points, so PintarPagina draws the same page at every zoom.
    p.scale(img.logicalDpiX() / 72.0 * zoom, img.logicalDpiY() / 72.0 * zoom);
    PintarPagina(p, doc_->paginas[numero - 1], numero, TotalPaginas(), doc_->info);
    return img;
}

QString VistaPrevia::TextoPagina(int numero) const {
    if (numero < 1 || numero > TotalPaginas()) return QString();
    std::map<long, std::vector<const ItemPagina*>> porY;
    for (const ItemPagina& it : doc_->paginas[numero - 1].items)
        if (it.tipo == ItemPagina::Texto) porY[qRound(it.r.top() * 2)].push_back(&it);
    QStringList lineas;
    for (auto& par : porY) {
        std::sort(par.second.begin(), par.second.end(), [](auto a, auto b) { return a->r.left() < b->r.left(); });
        QStringList t;
        // Each text is joined left to right, in the form TextoFinal gives for this page and total.
        for (const ItemPagina* it : par.second) t << it->TextoFinal(numero, TotalPaginas());
        lineas << t.join(QLatin1Char(' '));
    }
    return lineas.join(QLatin1Char('\n'));
}

void VistaPrevia::mostrar() {
    indicador_->setText(QStringLiteral("Página %1 de %2").arg(actual_).arg(TotalPaginas()));
    hoja_->setPixmap(QPixmap::fromImage(ImagenPagina(actual_, zoom_)));
    // The label takes the image's size, so the scroll area can scroll a zoomed page.
    hoja_->adjustSize();
}

void VistaPrevia::Exportar(const QString& ruta, int fmt) const {
    if (fmt == formato::ReporteGuardado) {
        // Only a window given the recorded rows file can save a report; any other refuses this
        // format.
        if (!guardado_)
            throw rt::ErrorEjecucion(errrpt::Exportacion, QStringLiteral("Este reporte no conserva sus datos para guardarlo."),
                                     QStringLiteral("MotorReportes"));
        QFile origen(guardado_->fileName());
        // QSaveFile replaces the target only on commit, so a failed copy leaves an existing file
        // as it was.
        QSaveFile f(ruta);
        if (!origen.open(QIODevice::ReadOnly) || !f.open(QIODevice::WriteOnly))
            throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(ruta), QStringLiteral("MotorReportes"));
        while (!origen.atEnd()) f.write(origen.read(1 << 20));
        if (!f.commit())
            throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(ruta), QStringLiteral("MotorReportes"));
        return;
    }
    ExportarPaginas(*doc_, ruta, fmt);
}

void VistaPrevia::ImprimirEn(QPrinter& impresora) const {
    SalidaDispositivo s(impresora);
    const int total = TotalPaginas();
    s.Comenzar(doc_->info, total);
    int desde = 1, hasta = total;
    // Only a page range sets limits. For example, with 10 pages, "3 to 0" prints 3-10 and "3 to
    // 15" prints 3-10. A start beyond the last page prints nothing, but the output is still begun
    // and ended.
    if (impresora.printRange() == QPrinter::PageRange && impresora.fromPage() > 0) {
        desde = std::max(1, impresora.fromPage());
        hasta = std::min(total, impresora.toPage() > 0 ? impresora.toPage() : total);
    }
    for (int i = desde; i <= hasta; ++i) s.AgregarPagina(doc_->paginas[i - 1], i, total);
    s.Terminar();
}

void VistaPrevia::Imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impresora, this);
    dialogo.setObjectName(QStringLiteral("DialogoImprimir"));
    dialogo.setMinMax(1, std::max(1, TotalPaginas()));
    // A cancelled dialog prints nothing. Errors are shown to the operator rather than thrown out
    // of a slot.
    if (dlg::MostrarModal(dialogo) != QDialog::Accepted) return;
    try {
        ImprimirEn(impresora);
    } catch (const rt::ErrorEjecucion& e) {
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Aviso al operador"));
    }
}

void VistaPrevia::ExportarDialogo() {
    QFileDialog dialogo(this, QStringLiteral("Exportar reporte"));
    dialogo.setObjectName(QStringLiteral("DialogoExportar"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filtros = {QStringLiteral("Documento PDF (*.pdf)"), QStringLiteral("Página HTML (*.html)"),
                                 QStringLiteral("Documento RTF (*.rtf)"), QStringLiteral("Planilla de cálculo (*.xls)"),
                                 QStringLiteral("Reporte guardado (*.rpt)")};
    dialogo.setNameFilters(filtros);
    if (dlg::MostrarModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    // An unknown filter gives index 0, which is PDF. The format and extension tables follow the
    // filter list's order.
    const int i = std::max(0, int(filtros.indexOf(dialogo.selectedNameFilter())));
    static const int formatos[] = {formato::Pdf, formato::Html, formato::Rtf, formato::Xls, formato::ReporteGuardado};
    static const char* const extensiones[] = {".pdf", ".html", ".rtf", ".xls", ".rpt"};
    QString ruta = dialogo.selectedFiles().first();
    // Only a path with no dot anywhere, folders included, gets the chosen filter's extension.
    if (!ruta.contains(QLatin1Char('.'))) ruta += QLatin1String(extensiones[i]);
    try {
        Exportar(ruta, formatos[i]);
    } catch (const rt::ErrorEjecucion& e) {
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Aviso al operador"));
    }
}

}  // namespace rpt
