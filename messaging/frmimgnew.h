#pragma once
// The picture viewer "Ver imagen": the picture pImagen fitted into the window
// and fitted again whenever the window is resized.

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

namespace messaging {

class FrmImgNew : public QDialog {
public:
    explicit FrmImgNew(QWidget* padre = nullptr);
    QString pImagen;
    // Form_Load: icon, caption, the picture read and painted. A failing step goes
    // to the error dialog (4 retries it, 5 goes on, anything else ends the load).
    void Cargar();
    QLabel* Picture1() const { return Picture1_; }
    const QImage& Image1() const { return Image1_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* Picture1_ = nullptr;
    QImage Image1_;
};

}  // namespace messaging
