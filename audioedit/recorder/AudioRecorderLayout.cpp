// The recorder window's design: its fixed size, the five picture buttons, the start-position slider over
// its frame and the statistics display, placed in twips.
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "audioedit/editor/ButtonPictures.h"
#include "audioedit/recorder/AudioRecorder.h"
#include "platform/twips.h"

namespace soundloft {

namespace {

constexpr int kWidth = 5265;
constexpr int kHeight = 3555;
constexpr int kIconSide = 24;

template <typename T>
T* make(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    auto* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
    return w;
}

// A transparent, antialiased button picture drawn by the given painter steps.
template <typename Draw>
QIcon drawnPicture(Draw draw) {
    QPixmap pm(kIconSide, kIconSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pm);
}

// The two pictures the editor's set has no role for: a red record dot and a circular "start again" arrow.
QIcon recordPicture() {
    return drawnPicture([](QPainter& p) {
        p.setPen(QPen(QColor(120, 0, 0), 1));
        p.setBrush(QColor(220, 20, 20));
        p.drawEllipse(QRectF(3.5, 3.5, kIconSide - 7, kIconSide - 7));
    });
}

QIcon resetPicture() {
    return drawnPicture([](QPainter& p) {
        const QColor blue(20, 60, 160);
        p.setPen(QPen(blue, 2.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring(4, 4, kIconSide - 8, kIconSide - 8);
        p.drawArc(ring, 60 * 16, 280 * 16);
        // Arrow head at the arc's start, pointing along it.
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() - 1);
        p.drawPolygon(QPolygonF({tip + QPointF(5, 0), tip + QPointF(-2, -4), tip + QPointF(-1, 5)}));
    });
}

QPushButton* pictureButton(QWidget* parent, const QString& name, const QIcon& picture, int left,
                           const QString& toolTip) {
    auto* b = make<QPushButton>(parent, name, left, 120, 975, 495);
    b->setIcon(picture);
    b->setIconSize(QSize(kIconSide, kIconSide));
    b->setToolTip(toolTip);
    return b;
}

}  // namespace

void AudioRecorder::buildLayout() {
    setWindowTitle(kRecorderDesignCaption);
    // Fixed single border: the size cannot change and there is nothing to maximise.
    setFixedSize(toPixels(kWidth), toPixels(kHeight));

    cmdReset = pictureButton(this, "cmdReset", resetPicture(), 240,
                             "To start a new recording and adjusting all settings");
    cmdRecord = pictureButton(this, "cmdRecord", recordPicture(), 1215, QString());
    cmdStop = pictureButton(this, "cmdStop", buttonPicture(Picture::Stop, false), 2160,
                            "Stop recording or playing");
    cmdPlay = pictureButton(this, "cmdPlay", buttonPicture(Picture::Play, false), 3165, "Play the recording");
    cmdSave = pictureButton(this, "cmdSave", buttonPicture(Picture::Mp3, false), 4140,
                            "Save the recording as as WAV file");
    cmdStop->setEnabled(false);
    cmdPlay->setEnabled(false);
    cmdSave->setEnabled(false);

    Frame5 = make<QGroupBox>(this, "Frame5", 240, 720, 4815, 855);
    Frame5->setTitle("Starting position for play (in milliseconds)");
    // The slider belongs to the window and lies over its frame.
    Slider1 = make<QSlider>(this, "Slider1", 360, 960, 4575, 375);
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setRange(0, 10);
    Slider1->setSingleStep(10);
    Slider1->setPageStep(1000);
    Slider1->raise();

    Frame4 = make<QGroupBox>(this, "Frame4", 240, 1680, 4815, 1815);
    Frame4->setTitle("Statistics");
    StatisticsLabel = make<QLabel>(Frame4, "StatisticsLabel", 120, 240, 4575, 1455);
    StatisticsLabel->setAutoFillBackground(true);
    StatisticsLabel->setStyleSheet("QLabel { background-color: black; color: rgb(0, 255, 0); }");
    StatisticsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatisticsLabel->setText(" ");
    StatisticsLabel->setToolTip("Information about the recording");
}

}  // namespace soundloft
