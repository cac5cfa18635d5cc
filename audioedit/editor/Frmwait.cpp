// Wait window: a borderless box with the loading animation and its label, centred on the screen.
#include "audioedit/editor/Frmwait.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>

#include "platform/twips.h"

namespace soundloft {

Frmwait::Frmwait(const QString& appDir, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("Frmwait");
    setFixedSize(toPixels(4770), toPixels(2070));
    setStyleSheet("QWidget#Frmwait { background-color: rgb(128, 128, 255); border: 1px solid black; }");
    Animation1 = new QLabel(this);
    Animation1->setObjectName("Animation1");
    Animation1->setGeometry(toPixels(120), toPixels(240), toPixels(4455), toPixels(1575));
    Animation1->setScaledContents(true);
    m_movie = new QMovie(appDir + "/" + kLoadingAnimation, QByteArray(), this);
    Animation1->setMovie(m_movie);
    // A missing animation file leaves the box plain; the label still says what happens.
    if (m_movie->isValid()) m_movie->start();
    Label1 = new QLabel("Loading............", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(toPixels(960), toPixels(840), toPixels(2775), toPixels(615));
    QFont font("Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(18);
    Label1->setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

Frmwait::~Frmwait() = default;

}  // namespace soundloft
